#pragma once

#include <QObject>
#include <functional>

// Runs `retranslate` at once and again after every switch of the interface language, for as
// long as `owner` lives. A window calls it once in its constructor with the function that sets
// its captions, hints and column titles from its table.
void FollowLanguage(QObject *owner, std::function<void()> retranslate);
