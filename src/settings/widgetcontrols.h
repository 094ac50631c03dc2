#pragma once

#include "settings/optioncontrol.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

class QTabWidget;

// The options window's widgets as the settings store sees them: each control is found by its
// object name under `window` and wrapped by kind (line edits and spin boxes as edit boxes, check
// boxes, radio buttons, combo boxes, sliders as track bars, ColourSwatch). Tab pages are the
// pages of `tabs` found by object name.
class WidgetControlHost : public OptionControlHost {
public:
    WidgetControlHost(QWidget *window, QTabWidget *tabs);
    ~WidgetControlHost() override;

    OptionControl *findControl(const QString &name) override;
    bool isVisible() const override;
    void showTabPage(const QString &page) override;

    // The adapter for one widget, or nullptr for a kind the store cannot bind.
    static std::unique_ptr<OptionControl> wrap(QWidget *widget);

private:
    QPointer<QWidget> m_window;
    QPointer<QTabWidget> m_tabs;
    std::map<QString, std::unique_ptr<OptionControl>> m_controls;
};
