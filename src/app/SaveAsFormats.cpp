#include "SaveAsFormats.h"

#include "download/convert/OutputFormat.h"

namespace vidmora {

QStringList save_as_formats() {
    QStringList labels;
    for (const OutputFormat& format : OutputFormats()) {
        labels.append(QString::fromUtf8(format.label));
    }
    return labels;
}

} // namespace vidmora
