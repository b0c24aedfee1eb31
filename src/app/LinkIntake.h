#pragma once

#include "intake/TItem.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vidmora {

// What Add makes of the link field's text against the current list.
struct LinkVerdict {
    QString linkText;     // the normalised link, written back into the field
    QStringList messages; // error boxes to show, in order
    int server = 0;       // service code of the entry to grab; 0 when refused
};

LinkVerdict judge_link(const QString& fieldText, const std::vector<TItem>& list);

} // namespace vidmora
