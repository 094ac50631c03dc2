#pragma once

#include <QDialog>

class FadeIn;
class LinkLabel;
class QAction;
class QLabel;
class QPushButton;
class TextFader;

// The version, its release date and where to reach the maker. Frameless; dragged by any point
// but its buttons and links.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // `update` is the update check command; the button follows whether it is available.
    explicit TAboutForm(QAction *update, QWidget *parent = nullptr);
    ~TAboutForm() override;

    // Opens the window modally and destroys it when closed; ignored while one is open.
    static void open(QAction *update, QWidget *parent);
    static bool isOpen();

    // "mailto:" address of the support mail; the web address opened by the link.
    static QString supportMailUrl();

    TextFader *versionFader() const { return m_version; }
    TextFader *thanksFader() const { return m_thanks; }
    LinkLabel *webLink() const { return m_url; }
    LinkLabel *mailLink() const { return m_email; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *okButton() const { return m_ok; }
    FadeIn *fade() const { return m_fade; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void retranslate();

    QAction *m_updateAction;
    QLabel *m_title;
    TextFader *m_version;
    TextFader *m_thanks;
    QLabel *m_notice;
    QLabel *m_webCaption;
    QLabel *m_emailCaption;
    LinkLabel *m_url;
    LinkLabel *m_email;
    QPushButton *m_update;
    QPushButton *m_ok;
    FadeIn *m_fade = nullptr;
};
