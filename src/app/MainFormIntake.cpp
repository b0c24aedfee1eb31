// The main window's Add: judging the link, the grab beside the wait window, and the
// outcome.
#include "T_mainForm.h"

#include "FolderEdit.h"
#include "LinkIntake.h"
#include "MessagePresenter.h"
#include "QueuedCall.h"
#include "T_proxyForm.h"
#include "T_waitForm.h"
#include "intake/MakeEntryReady.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace vidmora {

void T_mainForm::AddAdvToolButtonClick() {
    if (grabbing_ || add_several(LinkAdvLUEdit_->text())) {
        return;
    }
    const LinkVerdict verdict = judge_link(LinkAdvLUEdit_->text(), ItemList_);
    const QString& linkText = verdict.linkText;
    LinkAdvLUEdit_->setText(linkText);
    for (const QString& message : verdict.messages) {
        messages_->show_error(QStringLiteral("Error"), message);
    }
    if (verdict.server == 0) {
        return;
    }
    add_item(verdict.server, linkText);
    TItem entry = ItemList_.back();
    entry.title.clear();
    startGrab(std::move(entry));
}

void T_mainForm::startGrab(TItem entry, const QString& progress) {
    grabbing_ = true;
    grabStopped_ = false;
    grabMessages_.clear();
    const std::uint64_t generation = ++grabGeneration_;
    AddAdvToolButton_->setEnabled(false);
    LinkAdvLUEdit_->setEnabled(false);
    enable_buttons();
    // The grabber's messages wait until the wait window (always on top) is gone.
    messages_->hold();
    waitForm_.show_over(this, progress);
    if (!services_.grab) {
        grabFinished(generation, TItem{});
        return;
    }
    GrabMessage message = [this, generation](const std::string& caption, const std::string& text) {
        queue_call(this, [this, generation, caption = QString::fromStdString(caption),
                          text = QString::fromStdString(text)] {
            // A grab the user stopped or gave up has nothing more to say.
            if (generation == grabGeneration_ && !grabStopped_) {
                grabMessages_.emplace_back(caption, text);
            }
        });
    };
    // A given-up grab keeps its thread until it ends by itself; the next one never
    // waits for it.
    currentGrab_ = runs_->startGrab(
        std::move(entry), client_settings(), std::move(message), [this, generation](TItem result) {
            const bool current = grabbing_ && generation == grabGeneration_;
            run_guarded(*messages_, [&] { grabFinished(generation, std::move(result)); });
            if (current && batch_) {
                // After this outcome is on screen (its row, its auto-start).
                QTimer::singleShot(
                    0, this, [this] { run_guarded(*messages_, [this] { next_in_batch(); }); });
            }
        });
}

void T_mainForm::endGrab() {
    grabbing_ = false;
    waitForm_.finish();
    AddAdvToolButton_->setEnabled(true);
    LinkAdvLUEdit_->setEnabled(true);
    // The wait window had the activation; the main window takes it back.
    if (isVisible()) {
        activateWindow();
    }
    focusLinkField();
    // What the grab said is shown once the wait window is gone, unless the user stopped it;
    // of several links, it is said together at the end.
    if (batch_ && !grabStopped_) {
        // The first thing a failed grab says is why; the rest follows from it.
        if (!grabMessages_.empty()) {
            batch_->problems.emplace_back(batch_->current, grabMessages_.front().second);
        }
    } else if (!grabStopped_) {
        for (const auto& [caption, text] : grabMessages_) {
            messages_->show_error(caption, text);
        }
    }
    grabMessages_.clear();
    messages_->release();
}

void T_mainForm::grabStopRequested() {
    grabStopped_ = true;
    grabMessages_.clear();
}

void T_mainForm::grabFinished(std::uint64_t generation, TItem result) {
    if (!grabbing_ || generation != grabGeneration_) {
        return;
    }
    endGrab();
    if (result.title.empty()) {
        ItemList_.pop_back();
        enable_buttons();
        return;
    }
    TItem& entry = ItemList_.back();
    const std::int32_t id = entry.id;
    entry = std::move(result);
    entry.id = id;
    MakeEntryReady(entry, AviAdvComboBox_->currentIndex(),
                   SaveAdvDirectoryEdit_->text().toStdString());
    // The box promises high quality: keep that promise when the page offers it.
    if (HQCheckBox_->isChecked()) {
        UseHighQuality(entry);
    }
    add_list_row(entry);
    if (AutoCheckBox_->isChecked()) {
        StartAdvToolButton_->click();
    }
    // The new row took the focus; the next link goes into the link field.
    focusLinkField();
}

void T_mainForm::grabGivenUp() {
    if (!grabbing_) {
        return;
    }
    runs_->stopGrab(currentGrab_);
    ++grabGeneration_;
    ItemList_.pop_back();
    endGrab();
    enable_buttons();
    if (batch_) {
        finish_batch(true);
    }
}

} // namespace vidmora
