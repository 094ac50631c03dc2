/*
 * Tests how TOptionsOptions moves option values to and from form controls. FakeControl stands in
 * for each widget kind and records what the store did; FakeWindow is the OptionControlHost that
 * finds controls by name and records which tab pages were shown. The fixture registers options of
 * each type against named controls and tabs, resets them to their defaults, sets a Romanian locale
 * so reals use a decimal comma, and attaches the window. MessageSeam captures message boxes for
 * checking. The cases cover WriteToControls, the all-or-nothing ReadFromControls with its warning
 * and focus, ParseOptionInput and FocusOption.
 */
#include "common/messagebox.h"
#include "settings/optioncontrol.h"
#include "settings/settingsstore.h"

#include <QLocale>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One fake control that records what the store did to it.
class FakeControl : public OptionControl {
public:
    // entries are the combo-box items; fixed marks a list that cannot be typed into.
    explicit FakeControl(Kind k, QStringList entries = {}, bool fixed = false)
        : m_kind(k), m_entries(std::move(entries)), m_fixed(fixed)
    {
    }
    Kind kind() const override { return m_kind; }
    QString text() const override
    {
        // A fixed combo reports its selected entry, or an empty text when nothing is selected
        // (index -1).
        if (m_kind == Kind::ComboBox && m_fixed)
            return m_index >= 0 ? m_entries.value(m_index) : QString();
        return m_text;
    }
    void setText(const QString &t) override { m_text = t; }
    bool checked() const override { return m_checked; }
    void setChecked(bool c) override { m_checked = c; }
    int currentIndex() const override { return m_index; }
    void setCurrentIndex(int i) override { m_index = i; }
    bool isFixedList() const override { return m_fixed; }
    // QStringList::indexOf gives -1 for an absent text, which the store turns into "no selection".
    int findText(const QString &t) const override { return int(m_entries.indexOf(t)); }
    // Position and colour share m_number, so a track bar or swatch reads back whatever the store
    // last wrote.
    int position() const override { return m_number; }
    void setPosition(int p) override { m_number = p; }
    int colour() const override { return m_number; }
    void setColour(int c) override { m_number = c; }
    // Counts calls so tests can tell which control was focused.
    void setFocus() override { ++focused; }

    int focused = 0;
    Kind m_kind;
    QStringList m_entries;
    bool m_fixed;
    QString m_text;
    bool m_checked = false;
    int m_index = -1;
    int m_number = 0;
};

class FakeWindow : public OptionControlHost {
public:
    FakeControl *add(const QString &name, std::unique_ptr<FakeControl> c)
    {
        // The map owns each control; the returned raw pointer dangles once its entry is erased.
        controls[name] = std::move(c);
        return controls[name].get();
    }
    OptionControl *findControl(const QString &name) override
    {
        auto it = controls.find(name);
        // An unknown name yields nullptr; one test erases a control to exercise this.
        return it == controls.end() ? nullptr : it->second.get();
    }
    bool isVisible() const override { return visible; }
    // Pages are kept in the order shown, so tests can check both which page and how many times.
    void showTabPage(const QString &page) override { pages << page; }

    std::map<QString, std::unique_ptr<FakeControl>> controls;
    bool visible = true;
    QStringList pages;
};

using K = OptionControl::Kind;

class Binding : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageSeam::activate();
        // The Romanian locale uses a comma as decimal separator; TearDown restores the C locale.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        auto add = [this](const char *name, quint16 type, const OptionValue &def,
                          const char *control, const char *tab) {
            store.Add(QStringLiteral("S"), QString::fromLatin1(name), type, def,
                      QString::fromLatin1(control), QString::fromLatin1(tab), false, false);
        };
        add("Interval", OptType::Integer, 5, "edInterval", "tabA");
        add("Level", OptType::Real, -1.5, "edLevel", "tabA");
        add("Sound", OptType::Text, "a.wav", "edSound", "tabA");
        add("On", OptType::Boolean, true, "cbOn", "tabA");
        add("Choice", OptType::Boolean, false, "rbChoice", "tabA");
        add("Method", OptType::Integer, 1, "cbMethod", "tabB");
        add("Server", OptType::Text, "two", "cbServer", "tabB");
        add("Fixed", OptType::Text, "beta", "cbFixed", "tabB");
        add("Opacity", OptType::Integer, 160, "TrackBar1", "tabC");
        add("Colour", OptType::Integer, 0x00FF00, "shColour", "tabC");
        // No control and no tab, so binding must skip this option in both directions.
        add("Hidden", OptType::Integer, 3, "", "");
        // Holds a hash-like value: it must never be shown in the box, and typed text must not
        // replace it on read.
        add("Parola", OptType::Text, "$argon2id$secret", "edParola", "tabD");
        store.ResetAll();

        interval = window.add(QStringLiteral("edInterval"), std::make_unique<FakeControl>(K::Edit));
        level = window.add(QStringLiteral("edLevel"), std::make_unique<FakeControl>(K::Edit));
        soundBox = window.add(QStringLiteral("edSound"), std::make_unique<FakeControl>(K::Edit));
        on = window.add(QStringLiteral("cbOn"), std::make_unique<FakeControl>(K::CheckBox));
        choice =
            window.add(QStringLiteral("rbChoice"), std::make_unique<FakeControl>(K::RadioButton));
        // An integer option on a fixed list is stored as the item index.
        method =
            window.add(QStringLiteral("cbMethod"),
                       std::make_unique<FakeControl>(K::ComboBox, QStringList{"s", "d"}, true));
        // An editable combo whose value "two" is not among its items.
        server = window.add(QStringLiteral("cbServer"),
                            std::make_unique<FakeControl>(K::ComboBox, QStringList{"one"}, false));
        fixed = window.add(
            QStringLiteral("cbFixed"),
            std::make_unique<FakeControl>(K::ComboBox, QStringList{"alfa", "beta"}, true));
        opacity =
            window.add(QStringLiteral("TrackBar1"), std::make_unique<FakeControl>(K::TrackBar));
        colour =
            window.add(QStringLiteral("shColour"), std::make_unique<FakeControl>(K::ColourSwatch));
        password = window.add(QStringLiteral("edParola"), std::make_unique<FakeControl>(K::Edit));
        // Attached only after every control is in place.
        store.SetControlHost(&window);
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        MessageSeam::deactivate();
    }

    TOptionsOptions store;
    FakeWindow window;
    FakeControl *interval, *level, *soundBox, *on, *choice, *method, *server, *fixed, *opacity,
        *colour, *password;
};

TEST_F(Binding, WriteToControlsShowsEveryValueByControlKind)
{
    store.WriteToControls();
    EXPECT_EQ(interval->m_text, QStringLiteral("5"));
    // -1.5 is formatted with the locale's comma.
    EXPECT_EQ(level->m_text, QStringLiteral("-1,5")); // the locale's separator
    EXPECT_EQ(soundBox->m_text, QStringLiteral("a.wav"));
    EXPECT_TRUE(on->m_checked);
    EXPECT_FALSE(choice->m_checked);
    EXPECT_EQ(method->m_index, 1);
    EXPECT_EQ(server->m_text, QStringLiteral("two")); // free text in an editable box
    // "beta" is item 1 of the fixed list.
    EXPECT_EQ(fixed->m_index, 1);
    EXPECT_EQ(opacity->m_number, 160);
    EXPECT_EQ(colour->m_number, 0x00FF00);
    EXPECT_TRUE(password->m_text.isEmpty()); // the hash never reaches the box
    EXPECT_TRUE(window.pages.isEmpty());

    store.Set(QStringLiteral("Fixed"), QStringLiteral("gamma"));
    store.WriteToControls();
    // A value missing from a fixed list leaves nothing selected.
    EXPECT_EQ(fixed->m_index, -1);
}

TEST_F(Binding, WriteToControlsGoesOnPastAMissingControl)
{
    // With edLevel gone, its tab is shown once and writing continues: Opacity on tabC is still
    // updated.
    window.controls.erase(QStringLiteral("edLevel"));
    store.Set(QStringLiteral("Opacity"), 99);
    store.WriteToControls();
    EXPECT_EQ(window.pages, QStringList{QStringLiteral("tabA")});
    EXPECT_EQ(opacity->m_number, 99);
}

TEST_F(Binding, ReadFromControlsTakesEveryValueBack)
{
    store.WriteToControls();
    // Surrounding blanks are trimmed: " 12 " reads as 12.
    interval->m_text = QStringLiteral(" 12 ");
    // The comma is read as the decimal point under the fixture's locale.
    level->m_text = QStringLiteral("2,25");
    soundBox->m_text = QStringLiteral("b.wav");
    on->m_checked = false;
    choice->m_checked = true;
    method->m_index = 0;
    server->m_text = QStringLiteral("my.server");
    fixed->m_index = 0;
    opacity->m_number = 7;
    colour->m_number = 0x123456;
    password->m_text = QStringLiteral("typed");

    EXPECT_TRUE(store.ReadFromControls());
    EXPECT_FALSE(store.InvalidInput());
    EXPECT_EQ(store.Get(QStringLiteral("Interval")), OptionValue(12));
    EXPECT_EQ(store.Get(QStringLiteral("Level")), OptionValue(2.25));
    EXPECT_EQ(store.getString(QStringLiteral("Sound")), QStringLiteral("b.wav"));
    EXPECT_FALSE(store.getBool(QStringLiteral("On")));
    EXPECT_TRUE(store.getBool(QStringLiteral("Choice")));
    EXPECT_EQ(store.getInt(QStringLiteral("Method")), 0);
    EXPECT_EQ(store.getString(QStringLiteral("Server")), QStringLiteral("my.server"));
    EXPECT_EQ(store.getString(QStringLiteral("Fixed")), QStringLiteral("alfa"));
    EXPECT_EQ(store.getInt(QStringLiteral("Opacity")), 7);
    EXPECT_EQ(store.getInt(QStringLiteral("Colour")), 0x123456);
    // The typed password does not replace the stored value.
    EXPECT_EQ(store.getString(QStringLiteral("Parola")), QStringLiteral("$argon2id$secret"));
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST_F(Binding, TheFirstInvalidValueStopsTheReadWarnsAndFocusesItsControl)
{
    // The first three interval texts fail (not a number, empty, beyond int range). In the last
    // case the interval "4" is good and the malformed real fails in Level.
    const struct {
        const char *interval;
        const char *level;
    } cases[] = {
        {"12a", "1"},
        {"", "1"},
        {"99999999999", "1"},
        {"4", "1.2.3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.interval);
        store.ResetAll();
        store.WriteToControls();
        MessageSeam::clear();
        window.pages.clear();
        interval->focused = level->focused = 0;
        interval->m_text = QString::fromLatin1(c.interval);
        level->m_text = QString::fromLatin1(c.level);
        // An option after the bad one is edited, to prove later values are not stored.
        soundBox->m_text = QStringLiteral("after.wav");

        EXPECT_FALSE(store.ReadFromControls());
        EXPECT_TRUE(store.InvalidInput());
        ASSERT_EQ(MessageSeam::shown().size(), 1);
        EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Warning);
        EXPECT_EQ(MessageSeam::shown()[0].text, QStringLiteral("The inserted value is invalid!"));
        // Both candidate controls are on tabA, so one page is shown.
        EXPECT_EQ(window.pages, QStringList{QStringLiteral("tabA")});
        // Only the "4" case has a valid interval, so only there does focus go to Level.
        const bool intervalBad = QString::fromLatin1(c.interval) != QStringLiteral("4");
        EXPECT_EQ(interval->focused, intervalBad ? 1 : 0);
        EXPECT_EQ(level->focused, intervalBad ? 0 : 1);
        // Options after the bad one keep their values.
        EXPECT_EQ(store.getString(QStringLiteral("Sound")), QStringLiteral("a.wav"));
    }
    // The flag clears on the next good read.
    interval->m_text = QStringLiteral("4");
    level->m_text = QStringLiteral("1");
    // A fully valid read returns true and clears InvalidInput.
    EXPECT_TRUE(store.ReadFromControls());
    EXPECT_FALSE(store.InvalidInput());
}

TEST_F(Binding, AFailedReadStoresNothingEvenBeforeTheBadValue)
{
    store.WriteToControls();
    // Good edits before the bad one, a line break in a text box: nothing is taken.
    interval->m_text = QStringLiteral("42");
    on->m_checked = false;
    // Texts containing LF, CR or U+2028 are rejected. Interval and On were edited before the text
    // box, yet they keep their stored values, so the read commits nothing until every value
    // passes.
    for (const QString &bad : {QStringLiteral("a.wav\n[Securitate]\nParola="),
                               QStringLiteral("a\rb"), QString(QChar(0x2028))}) {
        soundBox->m_text = bad;
        EXPECT_FALSE(store.ReadFromControls());
        EXPECT_EQ(store.getInt(QStringLiteral("Interval")), 5);
        EXPECT_TRUE(store.getBool(QStringLiteral("On")));
        EXPECT_EQ(store.getString(QStringLiteral("Sound")), QStringLiteral("a.wav"));
    }
    // The same in an editable combo box.
    soundBox->m_text = QStringLiteral("ok.wav");
    // The same line-break rule applies to an editable combo box.
    server->m_text = QStringLiteral("host\nx=1");
    EXPECT_FALSE(store.ReadFromControls());
    EXPECT_EQ(store.getString(QStringLiteral("Server")), QStringLiteral("two"));
}

TEST_F(Binding, ParseOptionInputTakesWhatTheWindowTakes)
{
    OptionValue v;
    // Integers are trimmed, and any trailing junk such as "7x" is refused.
    EXPECT_TRUE(ParseOptionInput(OptType::Integer, QStringLiteral(" 7 "), &v));
    EXPECT_EQ(v, OptionValue(7));
    EXPECT_FALSE(ParseOptionInput(OptType::Integer, QStringLiteral("7x"), &v));
    // A dot is also accepted for a real here, under the fixture's Romanian locale.
    EXPECT_TRUE(ParseOptionInput(OptType::Real, QStringLiteral("2.5"), &v));
    EXPECT_EQ(v, OptionValue(2.5));
    // Booleans accept "1", "true" and "TRUE" as true and "0" and "false" as false; "yes" is
    // refused.
    for (const char *t : {"1", "true", "TRUE"}) {
        EXPECT_TRUE(ParseOptionInput(OptType::Boolean, QString::fromLatin1(t), &v));
        EXPECT_EQ(v, OptionValue(true));
    }
    for (const char *t : {"0", "false"}) {
        EXPECT_TRUE(ParseOptionInput(OptType::Boolean, QString::fromLatin1(t), &v));
        EXPECT_EQ(v, OptionValue(false));
    }
    EXPECT_FALSE(ParseOptionInput(OptType::Boolean, QStringLiteral("yes"), &v));
    EXPECT_FALSE(ParseOptionInput(OptType::Text, QStringLiteral("a\nb"), &v));
    // An empty text is a valid Text value.
    EXPECT_TRUE(ParseOptionInput(OptType::Text, QString(), &v));
}

TEST_F(Binding, FocusOptionOnlyActsOnAVisibleWindow)
{
    // A hidden window shows no page and focuses nothing.
    window.visible = false;
    store.FocusOption(store.Find(QStringLiteral("Colour")));
    EXPECT_TRUE(window.pages.isEmpty());
    window.visible = true;
    store.FocusOption(store.Find(QStringLiteral("Colour")));
    EXPECT_EQ(window.pages, QStringList{QStringLiteral("tabC")});
    EXPECT_EQ(colour->focused, 1);
    // A null option is ignored: no page is shown and nothing is focused.
    store.FocusOption(nullptr); // not an option of the store: nothing happens
    EXPECT_EQ(window.pages.size(), 1);
}

} // namespace
