/*
 * Checks that FollowLanguage runs its callback once when registered and again on each real
 * language change, and never after the owning object is destroyed; the captions list records those
 * calls.
 */
#include "common/langtext.h"
#include "common/retranslate.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(FollowLanguage, RunsNowAndOnEverySwitchWhileTheOwnerLives)
{
    static const LangTable table("TFollowTestForm", {{"ID_MENU_VIEW", "View", "Vizualizare"}});
    // Starting from English makes the first call, made at registration, give "View".
    LanguageSwitch::set(Language::English);
    QStringList captions;
    auto window = std::make_unique<QObject>();
    FollowLanguage(window.get(),
                   [&captions] { captions.append(LangText("TFollowTestForm", "ID_MENU_VIEW")); });
    LanguageSwitch::set(Language::Romanian);
    LanguageSwitch::set(Language::Romanian); // no change, no call
    window.reset();
    LanguageSwitch::set(Language::English); // the window is gone
    EXPECT_EQ(captions, (QStringList{QStringLiteral("View"), QStringLiteral("Vizualizare")}));
}
