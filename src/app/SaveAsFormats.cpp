#include "SaveAsFormats.h"

namespace vidmora {

QStringList save_as_formats() {
    return {
        QStringLiteral("FLV for WEB (not converted)"),
        QStringLiteral("AVI for Windows (XVID + MP3)"),
        QStringLiteral("MPEG for Windows (MPEG2 + MP2)"),
        QStringLiteral("WMV for Windows (WMV2 + WMAV2)"),
        QStringLiteral("MP4 for Ipod (MP4 + AAC)"),
        QStringLiteral("MOV for Mac (MP4 + MP3)"),
        QStringLiteral("MP4 for PSP (MP4 + AAC)"),
        QStringLiteral("3GP for Mobile (H263 + AMR_NB)"),
        QStringLiteral("3G2 for Mobile (MP4 + AAC)"),
        QStringLiteral("MP3 (audio only)"),
        QStringLiteral("WAV (audio only)"),
    };
}

} // namespace vidmora
