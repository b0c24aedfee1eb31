#include "LinkIntake.h"

#include "DownloadFromList.h"

#include <algorithm>

namespace vidmora {

namespace {
constexpr int kPrimaryService = 38;
const QString kRefusal = QStringLiteral("No video to download or link already in list");

bool is_blank(QChar c) {
    return c.unicode() <= 32;
}
} // namespace

QString trim_link(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin])) {
        ++begin;
    }
    while (end > begin && is_blank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// PLACEHOLDER until the recognition of src/intake is on main: the primary site only.
LinkVerdict judge_link(const QString& linkText, const std::vector<TItem>& list) {
    LinkVerdict verdict;
    int server = 0;
    if (linkText.contains(QStringLiteral("VIDMORA.COM"), Qt::CaseInsensitive)) {
        if (linkText.contains(QStringLiteral("view_video"))) {
            server = kPrimaryService;
        } else {
            verdict.messages << QStringLiteral("Invalid link. Example: ") + example_link_text();
        }
    }
    const std::string link = linkText.toStdString();
    const bool duplicate =
        std::any_of(list.begin(), list.end(), [&](const TItem& item) { return item.link == link; });
    if (server != kPrimaryService || duplicate) {
        verdict.messages << kRefusal;
        return verdict;
    }
    verdict.server = server;
    return verdict;
}

// PLACEHOLDER until the title clean-up of src/intake is on main.
QString clean_title(const QString& title) {
    static const QString removed = QStringLiteral("\n\r\"*-/:?\\|");
    QString cleaned;
    for (QChar c : title) {
        if (!removed.contains(c)) {
            cleaned += c;
        }
    }
    cleaned.remove(QStringLiteral("youtube"), Qt::CaseInsensitive);
    return trim_link(cleaned);
}

} // namespace vidmora
