#pragma once

#include "AppServices.h"
#include "DownloadLimits.h"
#include "ListColumn.h"
#include "MessageQueue.h"
#include "RowState.h"
#include "SlotGuard.h"
#include "download/RunOwner.h"
#include "intake/TItem.h"
#include "net/BandwidthLimiter.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QResizeEvent;
class QRect;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTimer;
class QToolButton;
class QUrl;

namespace vidmora {

class DesktopNotifier;
class FolderEdit;
class ListKeeper;
class QueuedDownloadSink;
class T_InfoForm;
class T_limitsForm;
class T_proxyForm;
class T_waitForm;
struct DownloadEvent;

// The download list: entry k is shown by row k of the list view.
using ItemList = std::vector<TItem>;

// The main window: link field and Add, the settings controls, the download list with
// its commands, and the links to the maker's pages.
class T_mainForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString kMakerSite = QStringLiteral("https://www.quorvane.com");
    static inline const QString kLinkHint = QStringLiteral("  Copy web page address (URL) here");

    T_mainForm(AppServices services, T_proxyForm& proxyForm, T_waitForm& waitForm,
               T_InfoForm& infoForm);
    ~T_mainForm() override;

    // Activation: re-reads every stored setting and recomputes the commands.
    void FormActivate();
    void apply_language(int language);
    void check_clipboard();
    QString default_save_folder() const;

    // The download list.
    const ItemList& items() const { return ItemList_; }
    ItemList& items() { return ItemList_; }
    bool add_item(int server, const QString& link);
    void add_list_row(const TItem& item);
    void enable_buttons();
    // The selected row, -1 when none.
    int selected_index() const;
    // The selected row when it shows an entry of the list, which the commands may then
    // index; empty when nothing is selected or the selection is stale.
    std::optional<int> selected_entry() const;
    // The selected rows that show grabbed entries, in list order.
    std::vector<int> selected_entries() const;
    void select_row(int row);
    // The state that row `row` shows.
    RowState row_state_at(int row) const;
    // A downloading row that hears nothing from its run for this long shows as stalled.
    void set_stall_after(std::chrono::milliseconds silence);
    // Applies one event of a download run to the entry with its key; drops it when none.
    void apply_download_event(const DownloadEvent& event);
    std::shared_ptr<QueuedDownloadSink> download_sink() const { return sink_; }
    // The speed and time left that row `row` shows beside its title; empty when none.
    QString row_speed(int row) const;
    bool grabbing() const { return grabbing_; }
    std::size_t running_workers() const { return runs_->runCount(); }
    // Every download run and grab of the window.
    RunOwner& runs() { return *runs_; }

    // Commands.
    void AddAdvToolButtonClick();
    void StartAdvToolButtonClick();
    void StopAdvToolButtonClick();
    void RemoveAdvToolButtonClick();
    // The commands on one entry, each doing nothing where it makes no sense.
    void start_entry(int i);
    void stop_entry(int i);
    void remove_entry(int i);
    // The commands on the whole list.
    void StartAllClick();
    void StopAllClick();
    void RetryFailedClick();
    void RemoveFinishedClick();
    void PlayAdvToolButtonClick();
    void OpenAdvToolButtonClick();
    void OpenLabelClick();
    void VideoInfoClick();
    void ProxySettingsClick();
    // The window of the queue's limit and the speed limit.
    void LimitsClick();
    T_limitsForm& limits_form() { return *limitsForm_; }

    // Shutting down: asks every run and the grab to stop and waits for their threads.
    void stop_all_runs();
    // Asks every run and grab to stop without waiting.
    void request_stop_all();
    void ExitAdvToolButtonClick();
    // The list kept between runs; Keep List in the list's menu turns it off and on.
    ListKeeper& list_keeper() { return *keeper_; }
    bool keeps_list() const;
    void KeepListClick();

    // Pauses of the close box and of Exit; tests shorten them.
    void set_shutdown_delays(int closeMs, int exitMs);
    // Sizes and places the window inside `available` (a screen's free area): where and as
    // large as it was last time when that fits, otherwise the start-up size shrunk to fit.
    void place_on_screen(const QRect& available);

signals:
    // The program should end now (after the close box's or Exit's pause).
    void quitRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildTopPanel();
    void buildSecondPanel();
    void buildBottomPanel();
    void buildRightPanel();
    void buildPopupMenu();
    void buildShortcuts();
    // A link dropped or pasted outside the link field: into the field, then Add.
    void take_link(const QString& text);
    void applyColourScheme();
    // Gives the panels and the list the window's room, each control keeping its place
    // relative to the edge it belongs to.
    void layoutPanels();
    void store_placement();
    void setAccessKeys();
    QToolButton* addCommandButton(QWidget* panel, const QString& name, const QString& text,
                                  const QString& toolTip, QRect geometry);

    void load_settings();
    void DownloadAdvComboBoxChange();
    void DownloadAdvComboBoxClick();
    void AviAdvComboBoxClick();
    void AutoCheckBoxClick();
    void AdvDirectoryEdit1Change();
    void focusLinkField();
    // Shows one of the small windows centred on this one.
    void showCentred(QWidget& window);
    // Hands `url` to the desktop; says so in a box when the desktop refuses it.
    void openDesktop(const QUrl& url);
    // The path of entry i's file, or empty (after a box saying so) when it is gone.
    QString existing_file_of(int i);
    void openMakerPage(const QString& path);
    // Connects `signal` to `handler` (a member function or a callable) under the guard
    // that keeps every error inside the slot.
    template <typename Sender, typename Signal, typename Handler>
    void on(Sender* sender, Signal signal, Handler handler) {
        connect(sender, signal, this, guarded(*messages_, [this, handler] {
                    if constexpr (std::is_member_function_pointer_v<Handler>) {
                        (this->*handler)();
                    } else {
                        handler();
                    }
                }));
    }

    void startGrab(TItem entry, const QString& progress = {});
    // Several links in `text`: adds each of them, their pages read one after another behind
    // one wait window, and says what was not added in one box at the end. False (and nothing
    // done) when the text holds one link or none.
    bool add_several(const QString& text);
    // The next link of the batch, or its end.
    void next_in_batch();
    void finish_batch(bool stopped);
    void grabFinished(std::uint64_t generation, TItem result);
    void grabGivenUp();
    // The wait window's Stop: nothing more of this grab reaches a box.
    void grabStopRequested();
    void endGrab();
    void setRowTexts(int row, const TItem& item, const QString& progress);
    void setCellText(int row, ListColumn column, const std::string& text);
    void setRowToolTip(int row, const QString& text);
    void showRowSpeed(int row, const std::string& text);
    void showRowState(int row);
    void showRowStates();
    // An event of the run of row `row` arrived: its state, and when the run was last heard.
    void showRowEvent(int row, const DownloadEvent& event);
    void checkStalls();
    void enableListCommands();
    std::vector<int> entries_in(std::initializer_list<RowState> states) const;
    // A run's last event reached its entry: tells the desktop when it ended done or failed.
    void notifyRunEnded(const TItem& item);
    // Starts a run of entry i, or puts it in the queue when enough runs go on.
    void launch_entry(int i);
    // Run `key` has ended: a Start that waited for it goes ahead now.
    void runEnded(std::uint32_t key);
    // True when no download runs, or the user chose to stop them.
    bool may_stop_downloads();
    void shut_down(int pauseMs, bool thanksPage);
    void quit_when_runs_ended();
    // Applies the queue's limit and the speed limit, to the runs going on too.
    void apply_limits(const DownloadLimits& limits);
    // The kept list: restored at start, written soon after each change and at exit.
    void restore_list();
    // Part files in the list's folders that belong to no entry: offered for deletion.
    void offer_leftover_parts();
    void list_changed();
    void save_list();
    // Deletes the part file of entry i, only ever a file named as that entry's part.
    void delete_part_of(const TItem& item);
    // How a run that starts now talks to servers: the proxy as the proxy window has it.
    HttpClientSettings client_settings() const;

    AppServices services_;
    std::unique_ptr<MessageQueue> messages_;
    T_proxyForm& proxyForm_;
    T_waitForm& waitForm_;
    T_InfoForm& infoForm_;

    ItemList ItemList_;
    int language_ = 10000;
    int closeDelayMs_ = 5000;
    int exitDelayMs_ = 1000;
    bool closing_ = false;

    bool grabbing_ = false;
    // Counts the grabs; a message of a grab that is no longer the current one is dropped.
    std::uint64_t grabGeneration_ = 0;
    std::uint64_t currentGrab_ = 0; // the run owner's number of the grab in progress
    // The current grab's messages (caption, text), shown when it ends unless stopped.
    std::vector<std::pair<QString, QString>> grabMessages_;
    bool grabStopped_ = false;
    // Several links added at once: those still to read, how many in all, the one being read,
    // and what went wrong with the others (link, reason).
    struct Batch {
        std::deque<QString> pending;
        int total = 0;
        int done = 0;
        QString current;
        std::vector<std::pair<QString, QString>> problems;
        std::size_t repeated = 0;
    };
    std::optional<Batch> batch_;
    std::shared_ptr<QueuedDownloadSink> sink_;
    // After sink_: the runs post into it until the owner has joined them.
    std::unique_ptr<RunOwner> runs_;
    // Runs that are ending and whose entry is to start again once they have ended.
    std::set<std::uint32_t> startWhenEnded_;
    // What the Progress cell of an entry showed before it went into the queue, by its key.
    std::map<std::uint32_t, QString> textBeforeQueue_;
    DesktopNotifier* notifier_ = nullptr;
    // When each running run last told anything, by run key.
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> lastHeard_;
    std::chrono::milliseconds stallAfter_{std::chrono::seconds(8)};
    QTimer* stallTimer_ = nullptr;
    ListKeeper* keeper_ = nullptr;

    QFrame* AdvPanel1_ = nullptr;
    QFrame* TopAdvPanel_ = nullptr;
    QFrame* SecondAdvPanel_ = nullptr;
    QFrame* BottomAdvPanel_ = nullptr;
    QFrame* RightAdvPanel_ = nullptr;
    QLineEdit* LinkAdvLUEdit_ = nullptr;
    QToolButton* AddAdvToolButton_ = nullptr;
    QCheckBox* AutoCheckBox_ = nullptr;
    QLabel* ExampleHTMLabel_ = nullptr;
    QLineEdit* ExampleMemo_ = nullptr;
    QLabel* SaveToHTMLabel_ = nullptr;
    FolderEdit* SaveAdvDirectoryEdit_ = nullptr;
    QLabel* DownloadHTMLabel_ = nullptr;
    QComboBox* DownloadAdvComboBox_ = nullptr;
    QLabel* SaveAsHTMLabel_ = nullptr;
    QComboBox* AviAdvComboBox_ = nullptr;
    QCheckBox* HQCheckBox_ = nullptr;
    QToolButton* StartAdvToolButton_ = nullptr;
    QToolButton* StopAdvToolButton_ = nullptr;
    QToolButton* RemoveAdvToolButton_ = nullptr;
    QToolButton* PlayAdvToolButton_ = nullptr;
    QToolButton* OpenAdvToolButton_ = nullptr;
    QTableWidget* MainListView_ = nullptr;
    std::vector<QToolButton*> rightButtons_;
    QMenu* PopupMenu_ = nullptr;
    QAction* startItem_ = nullptr;
    QAction* stopItem_ = nullptr;
    QAction* removeItem_ = nullptr;
    QAction* playItem_ = nullptr;
    QAction* openVideoItem_ = nullptr;
    QAction* videoInfoItem_ = nullptr;
    QAction* proxyItem_ = nullptr;
    QAction* limitsItem_ = nullptr;
    T_limitsForm* limitsForm_ = nullptr;
    // The speed limit that every run of the window shares.
    std::shared_ptr<BandwidthLimiter> bandwidth_ = std::make_shared<BandwidthLimiter>();
    QAction* startAllItem_ = nullptr;
    QAction* stopAllItem_ = nullptr;
    QAction* retryFailedItem_ = nullptr;
    QAction* removeFinishedItem_ = nullptr;
    QAction* keepListItem_ = nullptr;
};

} // namespace vidmora
