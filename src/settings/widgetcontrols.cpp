/*
 * Adapts the options window's Qt widgets to the OptionControl interface the settings store uses.
 * WidgetControlHost finds a child widget by object name, wraps it in an adapter chosen by its
 * widget class, and caches that adapter by name. Each adapter holds a QPointer, so once its widget
 * is destroyed every call does nothing or returns a neutral value. The host also reports whether
 * the window is visible and switches the tab widget to a named page.
 */
#include "settings/widgetcontrols.h"

#include "settings/colourswatch.h"
#include "settings/options.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Common part: the wrapped widget may be destroyed before the adapter.
template <class W> class Adapter : public OptionControl {
public:
    explicit Adapter(W *w) : m_w(w) {}
    bool canFocus() const override
    {
        // A disabled widget or one with NoFocus cannot take focus, and FocusOption then only shows
        // the tab page.
        return m_w && m_w->isEnabled() && m_w->focusPolicy() != Qt::NoFocus;
    }
    void setFocus() override
    {
        if (m_w)
            m_w->setFocus(Qt::OtherFocusReason);
    }

protected:
    // QPointer turns null when the widget is destroyed, and every adapter method tests it first.
    QPointer<W> m_w;
};

class LineEditControl : public Adapter<QLineEdit> {
public:
    using Adapter::Adapter;
    Kind kind() const override { return Kind::Edit; }
    QString text() const override { return m_w ? m_w->text() : QString(); }
    void setText(const QString &t) override
    {
        if (m_w)
            m_w->setText(t);
    }
};

class SpinBoxControl : public Adapter<QAbstractSpinBox> {
public:
    using Adapter::Adapter;
    Kind kind() const override { return Kind::Edit; }
    // Spin boxes count as edits; cleanText drops the prefix, suffix and padding, so a box showing
    // "30 s" yields "30".
    QString text() const override
    {
        if (auto *s = qobject_cast<QSpinBox *>(m_w.data()))
            return s->cleanText();
        if (auto *d = qobject_cast<QDoubleSpinBox *>(m_w.data()))
            return d->cleanText();
        // Any other spin box class, such as a date edit, yields empty text.
        return {};
    }
    void setText(const QString &t) override
    {
        // The text is turned back into a number through OptionValue, and QSpinBox::setValue clamps
        // it to the box's range.
        if (auto *s = qobject_cast<QSpinBox *>(m_w.data()))
            s->setValue(OptionValue(t).toInt());
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(m_w.data()))
            d->setValue(OptionValue(t).toReal());
    }
};

class ButtonControl : public Adapter<QAbstractButton> {
public:
    // The kind comes from wrap, because radio buttons and check boxes share this adapter.
    ButtonControl(QAbstractButton *b, Kind k) : Adapter(b), m_kind(k) {}
    Kind kind() const override { return m_kind; }
    bool checked() const override { return m_w && m_w->isChecked(); }
    void setChecked(bool c) override
    {
        if (m_w)
            m_w->setChecked(c);
    }

private:
    Kind m_kind;
};

class ComboControl : public Adapter<QComboBox> {
public:
    using Adapter::Adapter;
    Kind kind() const override { return Kind::ComboBox; }
    QString text() const override { return m_w ? m_w->currentText() : QString(); }
    void setText(const QString &t) override
    {
        if (m_w)
            m_w->setEditText(t);
    }
    int currentIndex() const override { return m_w ? m_w->currentIndex() : -1; }
    void setCurrentIndex(int i) override
    {
        if (m_w)
            m_w->setCurrentIndex(i >= 0 && i < m_w->count() ? i : -1);
    }
    // A non-editable combo is treated as a fixed list, which writeToControl fills by matching
    // text.
    bool isFixedList() const override { return m_w && !m_w->isEditable(); }
    int findText(const QString &t) const override
    {
        // Matches only the whole entry, with the same case.
        return m_w ? m_w->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive) : -1;
    }
};

class SliderControl : public Adapter<QAbstractSlider> {
public:
    using Adapter::Adapter;
    Kind kind() const override { return Kind::TrackBar; }
    int position() const override { return m_w ? m_w->value() : 0; }
    void setPosition(int p) override
    {
        if (m_w)
            m_w->setValue(p);
    }
};

class SwatchControl : public Adapter<ColourSwatch> {
public:
    using Adapter::Adapter;
    Kind kind() const override { return Kind::ColourSwatch; }
    // The swatch's colour and the store's integer are converted with OptionFromColour and
    // ColourFromOption.
    int colour() const override { return m_w ? OptionFromColour(m_w->colour()) : 0; }
    void setColour(int c) override
    {
        if (m_w)
            m_w->setColour(ColourFromOption(c));
    }
    // Never takes focus, so FocusOption only shows the swatch's page.
    bool canFocus() const override { return false; }
};

} // namespace

WidgetControlHost::WidgetControlHost(QWidget *window, QTabWidget *tabs)
    : m_window(window), m_tabs(tabs)
{
}

WidgetControlHost::~WidgetControlHost() = default;

std::unique_ptr<OptionControl> WidgetControlHost::wrap(QWidget *w)
{
    using K = OptionControl::Kind;
    // A null widget, when no child has the name, fails every cast, as does an unknown widget
    // class; both give nullptr.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return std::make_unique<LineEditControl>(e);
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return std::make_unique<SpinBoxControl>(s);
    if (auto *r = qobject_cast<QRadioButton *>(w))
        return std::make_unique<ButtonControl>(r, K::RadioButton);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return std::make_unique<ButtonControl>(c, K::CheckBox);
    if (auto *c = qobject_cast<QComboBox *>(w))
        return std::make_unique<ComboControl>(c);
    if (auto *s = qobject_cast<QAbstractSlider *>(w))
        return std::make_unique<SliderControl>(s);
    if (auto *s = qobject_cast<ColourSwatch *>(w))
        return std::make_unique<SwatchControl>(s);
    return nullptr;
}

OptionControl *WidgetControlHost::findControl(const QString &name)
{
    // An empty name means the option has no control.
    if (name.isEmpty() || !m_window)
        return nullptr;
    // One adapter per name, reused on later lookups.
    if (auto it = m_controls.find(name); it != m_controls.end())
        return it->second.get();
    // findChild searches all descendants of the window for the object name.
    auto control = wrap(m_window->findChild<QWidget *>(name));
    if (!control)
        return nullptr;
    OptionControl *raw = control.get();
    // Only successful lookups are cached; a failed name is searched again next time.
    m_controls.emplace(name, std::move(control));
    return raw;
}

bool WidgetControlHost::isVisible() const
{
    return m_window && m_window->isVisible();
}

void WidgetControlHost::showTabPage(const QString &page)
{
    if (!m_tabs)
        return;
    // The indexOf check accepts only a direct page of this tab widget, not some nested widget that
    // happens to share the name.
    if (QWidget *w = m_tabs->findChild<QWidget *>(page); w && m_tabs->indexOf(w) >= 0)
        m_tabs->setCurrentWidget(w);
}
