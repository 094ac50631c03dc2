/*
 * Calls retranslate now and on each language change; the owner-context connection ends with owner.
 */
#include "common/retranslate.h"

#include "common/langtext.h"

void FollowLanguage(QObject *owner, std::function<void()> retranslate)
{
    retranslate();
    QObject::connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, owner,
                     [retranslate = std::move(retranslate)](Language) { retranslate(); });
}
