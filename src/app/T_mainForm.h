#pragma once

#include "AppServices.h"
#include "ListColumn.h"
#include "MessageQueue.h"
#include "SlotGuard.h"
#include "download/RunOwner.h"
#include "intake/TItem.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolButton;
class QUrl;

namespace vidmora {

class DesktopNotifier;
class FolderEdit;
class ListKeeper;
class QueuedDownloadSink;
class T_InfoForm;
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
    void select_row(int row);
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
    void PlayAdvToolButtonClick();
    void OpenAdvToolButtonClick();
    void OpenLabelClick();
    void VideoInfoClick();
    void ProxySettingsClick();

    // Shutting down: asks every run and the grab to stop and waits for their threads.
    void stop_all_runs();
    // Asks every run and grab to stop without waiting.
    void request_stop_all();
    void ExitAdvToolButtonClick();
    // The list kept between runs; Keep List in the list's menu turns it off and on.
    ListKeeper& list_keeper() { return *keeper_; }
    bool keeps_list() const;
    void KeepListClick();
    // Starts every stopped or failed entry: restored entries start only when asked.
    void StartAllClick();

    // Pauses of the close box and of Exit; tests shorten them.
    void set_shutdown_delays(int closeMs, int exitMs);

signals:
    // The program should end now (after the close box's or Exit's pause).
    void quitRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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

    void startGrab(TItem entry);
    void grabFinished(std::uint64_t generation, TItem result);
    void grabGivenUp();
    void endGrab();
    void setRowTexts(int row, const TItem& item, const QString& progress);
    void setCellText(int row, ListColumn column, const std::string& text);
    void setRowToolTip(int row, const QString& text);
    void showRowSpeed(int row, const std::string& text);
    // A run's last event reached its entry: tells the desktop when it ended done or failed.
    void notifyRunEnded(const TItem& item);
    // Starts a run of entry i (ready, with a title).
    void start_entry(int i);
    // Run `key` has ended: a Start that waited for it goes ahead now.
    void runEnded(std::uint32_t key);
    // True when no download runs, or the user chose to stop them.
    bool may_stop_downloads();
    void shut_down(int pauseMs, bool thanksPage);
    void quit_when_runs_ended();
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
    std::shared_ptr<QueuedDownloadSink> sink_;
    // After sink_: the runs post into it until the owner has joined them.
    std::unique_ptr<RunOwner> runs_;
    // Runs that are ending and whose entry is to start again once they have ended.
    std::set<std::uint32_t> startWhenEnded_;
    DesktopNotifier* notifier_ = nullptr;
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
    QAction* keepListItem_ = nullptr;
    QAction* startAllItem_ = nullptr;
};

} // namespace vidmora
