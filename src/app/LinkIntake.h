#pragma once

#include "intake/TItem.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vidmora {

// What Add makes of a link text (already trimmed) against the current list.
struct LinkVerdict {
    QStringList messages; // error boxes to show, in order
    int server = 0;       // service code of the entry to grab; 0 when refused
};

LinkVerdict judge_link(const QString& linkText, const std::vector<TItem>& list);

// The title made fit to be a file name.
QString clean_title(const QString& title);

// The text of the link field with the characters up to the blank removed at both ends.
QString trim_link(const QString& text);

} // namespace vidmora
