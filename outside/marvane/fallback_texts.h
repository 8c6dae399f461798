// Texts for the pairs the program asks for that its language resources do not hold, so that
// no message comes up empty.
#pragma once

#include <QString>

#include <optional>

std::optional<QString> fallbackText(const QString& section, const QString& key);
