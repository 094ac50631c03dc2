#pragma once

#include <QString>

// What the settings store needs from an options-window control. The window layer wraps its
// widgets in these; the domain never sees a widget. Each kind uses only its own accessors.
class OptionControl {
public:
    enum class Kind { Edit, CheckBox, RadioButton, ComboBox, TrackBar, ColourSwatch };

    virtual ~OptionControl() = default;
    virtual Kind kind() const = 0;

    // Edit boxes; combo boxes: the edit text, or the selected entry's text for a fixed list.
    virtual QString text() const { return {}; }
    virtual void setText(const QString &) {}
    // Check boxes and radio buttons.
    virtual bool checked() const { return false; }
    virtual void setChecked(bool) {}
    // Combo boxes: the selected entry (-1 none); a fixed list allows no free text.
    virtual int currentIndex() const { return -1; }
    virtual void setCurrentIndex(int) {}
    virtual bool isFixedList() const { return false; }
    virtual int findText(const QString &) const { return -1; }
    // Track bars.
    virtual int position() const { return 0; }
    virtual void setPosition(int) {}
    // Colour swatches: R + 256 x G + 65536 x B.
    virtual int colour() const { return 0; }
    virtual void setColour(int) {}

    virtual bool canFocus() const { return true; }
    virtual void setFocus() {}
};

// The options window as the settings store sees it: controls by name, tab pages by name.
class OptionControlHost {
public:
    virtual ~OptionControlHost() = default;
    // The control of that name, or nullptr. The host keeps ownership.
    virtual OptionControl *findControl(const QString &name) = 0;
    virtual bool isVisible() const = 0;
    virtual void showTabPage(const QString &page) = 0;
};
