// The main window's Add of several links at once: each is judged and its page read in turn
// behind one wait window, and what was not added is said in one box at the end.
#include "T_mainForm.h"

#include "LinkIntake.h"
#include "MessagePresenter.h"
#include "T_waitForm.h"
#include "intake/SplitLinks.h"

#include <QLineEdit>

#include <algorithm>

namespace vidmora {

namespace {
// The links a box names before it only counts the rest.
constexpr std::size_t kLinksNamed = 20;

// A link counts as present when it equals either an entry's link or its url.
bool in_list(const std::vector<TItem>& list, const QString& link) {
    const std::string text = link.toStdString();
    return std::any_of(list.begin(), list.end(),
                       [&](const TItem& item) { return item.link == text || item.url == text; });
}
} // namespace

bool T_mainForm::add_several(const QString& text) {
    if (grabbing_ || closing_) {
        return false;
    }
    const SplitLinksResult split = SplitLinks(text.toStdString());
    // A single link, repeats included, is left to the ordinary Add: returning false lets the
    // caller's one-link path handle it.
    if (split.links.size() + split.repeated <= 1) {
        return false;
    }
    Batch batch;
    // Repeats found by SplitLinks and links already in the list are counted together and only
    // reported, never grabbed.
    batch.repeated = split.repeated;
    for (const std::string& link : split.links) {
        const QString candidate = QString::fromStdString(link);
        if (in_list(ItemList_, candidate)) {
            ++batch.repeated;
        } else {
            batch.pending.push_back(candidate);
        }
    }
    if (split.left > 0) {
        batch.problems.emplace_back(
            QStringLiteral("%1 more").arg(split.left),
            QStringLiteral("too many links at once, or too long to be links"));
    }
    batch.total = static_cast<int>(batch.pending.size());
    batch_ = std::move(batch);
    LinkAdvLUEdit_->clear();
    next_in_batch();
    return true;
}

void T_mainForm::next_in_batch() {
    // Returns while a grab runs; the finished grab's callback calls this again once its outcome is
    // on screen.
    if (!batch_ || grabbing_) {
        return;
    }
    if (grabStopped_) {
        finish_batch(true); // the user stopped the batch while its last page was read
        return;
    }
    // Refused links are recorded with their messages joined and skipped at once. The first
    // accepted link starts its grab and returns, so only one page is read at a time.
    while (!batch_->pending.empty()) {
        const QString link = batch_->pending.front();
        batch_->pending.pop_front();
        ++batch_->done;
        const LinkVerdict verdict = judge_link(link, ItemList_);
        if (verdict.server == 0) {
            batch_->problems.emplace_back(link, verdict.messages.join(QLatin1Char(' ')));
            continue;
        }
        batch_->current = verdict.linkText;
        add_item(verdict.server, verdict.linkText);
        // A copy of the entry just added is grabbed with its title cleared; grabFinished removes
        // that entry again if the result has no title.
        TItem entry = ItemList_.back();
        entry.title.clear();
        startGrab(std::move(entry),
                  QStringLiteral("%1 of %2").arg(batch_->done).arg(batch_->total));
        return;
    }
    finish_batch(false);
}

void T_mainForm::finish_batch(bool stopped) {
    // Moved out and reset before any box is shown, so a later next_in_batch call finds no batch.
    Batch batch = std::move(*batch_);
    batch_.reset();
    // After a Stop nothing more of the batch is said.
    if (stopped) {
        return;
    }
    QString text;
    if (!batch.problems.empty()) {
        text = QStringLiteral("%1 of the links could not be added:\n").arg(batch.problems.size());
        // At most kLinksNamed problems are named, each as its link with the reason indented
        // beneath. With 25 problems, 20 are named and "and 5 more." follows.
        for (std::size_t i = 0; i < batch.problems.size() && i < kLinksNamed; ++i) {
            text += QStringLiteral("\n%1\n    %2")
                        .arg(batch.problems[i].first, batch.problems[i].second.simplified());
        }
        if (batch.problems.size() > kLinksNamed) {
            text += QStringLiteral("\n\nand %1 more.").arg(batch.problems.size() - kLinksNamed);
        }
    }
    if (batch.repeated > 0) {
        // One repeat gives "1 link was already…"; two give "2 links were already…".
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                QStringLiteral("%1 link%2 already in the list or given twice: skipped.")
                    .arg(batch.repeated)
                    .arg(batch.repeated == 1 ? QStringLiteral(" was") : QStringLiteral("s were"));
    }
    if (!text.isEmpty()) {
        // The box is titled Error only when something failed; a box about skipped repeats alone
        // carries the product name.
        messages_->show_error(batch.problems.empty() ? QStringLiteral(VIDMORA_PRODUCT_NAME)
                                                     : QStringLiteral("Error"),
                              text);
    }
}

} // namespace vidmora
