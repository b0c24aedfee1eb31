/*
 * Builds the main window by hand: panels with fixed geometry for the link field, the save options,
 * the command buttons with the download list and the right-hand link buttons, plus a context menu
 * and a colour scheme. FormCreate() builds the widgets, then wires the download machinery: a
 * QueuedDownloadSink hands run events to the RunOwner on this window's thread, the RunOwner passes
 * each event it applies to apply_download_event(), and its queue callbacks start waiting entries
 * in list order. The limits window, the notifier, the language and the restored list are set up
 * only after the runs exist.
 */
#include "T_mainForm.h"

#include "AppColours.h"
#include "DesktopNotifier.h"
#include "DownloadFromList.h"
#include "FolderEdit.h"
#include "ListKeeper.h"
#include "MainFormGeometry.h"
#include "ProgressCellDelegate.h"
#include "QueuedCall.h"
#include "QueuedDownloadSink.h"
#include "SaveAsFormats.h"
#include "T_limitsForm.h"
#include "T_proxyForm.h"
#include "T_waitForm.h"
#include "UrlOpener.h"
#include "VideoCellDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vidmora {

namespace {
QFrame* makePanel(QWidget* parent, const QString& name, QRect geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}
} // namespace

T_mainForm::T_mainForm(AppServices services, T_proxyForm& proxyForm, T_waitForm& waitForm,
                       T_InfoForm& infoForm)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      messages_(std::make_unique<MessageQueue>(services_.presenter)), proxyForm_(proxyForm),
      waitForm_(waitForm), infoForm_(infoForm) {
    setObjectName(QStringLiteral("_mainForm"));
    // The start-up size is the least the controls need; the list takes any room beyond it.
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
    // layoutPanels() runs once FormCreate() has made every panel it places.
    FormCreate();
    layoutPanels();
}

void T_mainForm::FormCreate() {
    // AdvPanel1_ covers the whole client area; each other panel is its child.
    AdvPanel1_ = makePanel(this, QStringLiteral("AdvPanel1"), rect());
    buildTopPanel();
    buildSecondPanel();
    buildBottomPanel();
    buildRightPanel();
    buildPopupMenu();
    buildShortcuts();
    setAccessKeys();
    // Each second checkStalls() runs; the timer is created here but not started.
    stallTimer_ = new QTimer(this);
    stallTimer_->setInterval(1000);
    on(stallTimer_, &QTimer::timeout, &T_mainForm::checkStalls);

    MainListView_->setRowCount(0);
    // Every time the application becomes active again, the clipboard is checked under run_guarded,
    // so an exception is shown through messages_ and never leaves the slot.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    run_guarded(*messages_, [this] { check_clipboard(); });
                }
            });
    {
        // Signals are blocked while the list is filled and set to its first item, so
        // DownloadAdvComboBoxChange is not called during construction.
        const QSignalBlocker blocker(DownloadAdvComboBox_);
        DownloadAdvComboBox_->clear();
        DownloadAdvComboBox_->addItems(download_from_labels());
        DownloadAdvComboBox_->setCurrentIndex(0);
    }
    applyColourScheme();
    on(&waitForm_, &T_waitForm::stopConfirmed, &T_mainForm::grabGivenUp);
    on(&waitForm_, &T_waitForm::stopRequested, &T_mainForm::grabStopRequested);
    proxyForm_.set_presenter(*messages_);
    // The lambda reads runs_ only when an event is delivered, so creating runs_ on the next line
    // is in time: events come only from runs that runs_ starts.
    sink_ = QueuedDownloadSink::create(
        this, [this](const DownloadEvent& event) { runs_->deliver(event); });
    // The RunOwner posts to the sink, queues calls onto this window's event loop through
    // queue_call, and uses the download and grab services.
    runs_ = std::make_unique<RunOwner>(
        *sink_, [this](std::function<void()> call) { queue_call(this, std::move(call)); },
        services_.download, services_.grab);
    runs_->setObserver([this](const DownloadEvent& event) { apply_download_event(event); });
    // The queue goes in list order; an entry waits under its key while it is still ready.
    const auto waiting = [this](std::uint32_t key) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < ItemList_.size(); ++i) {
            if (ItemList_[i].thread_id == key) {
                return ItemList_[i].status == kStatusReady ? std::optional(i) : std::nullopt;
            }
        }
        return std::nullopt;
    };
    // The first callback starts an entry when its turn comes, unless it no longer waits or the
    // window is closing; the second lets the queue ask whether a key still waits.
    runs_->setQueue(
        [this, waiting](std::uint32_t key) {
            if (const std::optional<std::size_t> i = waiting(key); i && !closing_) {
                launch_entry(static_cast<int>(*i));
                showRowState(static_cast<int>(*i));
            }
        },
        waiting);
    limitsForm_ = new T_limitsForm(this);
    // Each change is written to the settings first, then applied to the running downloads.
    on(limitsForm_, &T_limitsForm::limitsChanged, [this] {
        const DownloadLimits limits = limitsForm_->limits();
        limits.write(services_.settings);
        apply_limits(limits);
    });
    notifier_ = new DesktopNotifier(*this);
    apply_language(language_);
    restore_list();
    // setChecked() on a QAction emits toggled, not triggered, so this does not call KeepListClick.
    keepListItem_->setChecked(keeper_->enabled());
}

void T_mainForm::buildTopPanel() {
    TopAdvPanel_ =
        makePanel(AdvPanel1_, QStringLiteral("TopAdvPanel"), QRect(0, 0, kClientWidth, kTopHeight));
    // The hint is shown while the field is empty and is never part of its text, so a
    // click and a paste work the first time.
    LinkAdvLUEdit_ = new QLineEdit(TopAdvPanel_);
    LinkAdvLUEdit_->setPlaceholderText(kLinkHint);
    LinkAdvLUEdit_->setObjectName(QStringLiteral("LinkAdvLUEdit"));
    LinkAdvLUEdit_->setGeometry(8, 10, 500, 26);
    // The placeholder hint is grey; applyColourScheme() later leaves this role as it is.
    QPalette grey = LinkAdvLUEdit_->palette();
    grey.setColor(QPalette::PlaceholderText, Qt::gray);
    LinkAdvLUEdit_->setPalette(grey);
    // Enter in the link field does what the Add button does.
    on(LinkAdvLUEdit_, &QLineEdit::returnPressed, &T_mainForm::AddAdvToolButtonClick);

    AddAdvToolButton_ = new QToolButton(TopAdvPanel_);
    AddAdvToolButton_->setObjectName(QStringLiteral("AddAdvToolButton"));
    AddAdvToolButton_->setText(QStringLiteral("Add"));
    AddAdvToolButton_->setGeometry(516, 8, 89, 30);
    on(AddAdvToolButton_, &QToolButton::clicked, &T_mainForm::AddAdvToolButtonClick);

    AutoCheckBox_ = new QCheckBox(QStringLiteral("Enable autostart downloads"), TopAdvPanel_);
    AutoCheckBox_->setObjectName(QStringLiteral("AutoCheckBox"));
    AutoCheckBox_->setGeometry(8, 40, 260, 20);
    on(AutoCheckBox_, &QCheckBox::clicked, &T_mainForm::AutoCheckBoxClick);

    ExampleHTMLabel_ = makeLabel(TopAdvPanel_, QStringLiteral("ExampleHTMLabel"),
                                 QStringLiteral("Example:"), QRect(8, 62, 60, 20));
    // Read-only and frameless, the example reads like a label while its text can still be selected
    // and copied.
    ExampleMemo_ = new QLineEdit(TopAdvPanel_);
    ExampleMemo_->setObjectName(QStringLiteral("ExampleMemo"));
    ExampleMemo_->setReadOnly(true);
    ExampleMemo_->setFrame(false);
    ExampleMemo_->setGeometry(70, 62, 535, 20);
}

void T_mainForm::buildSecondPanel() {
    SecondAdvPanel_ = makePanel(AdvPanel1_, QStringLiteral("SecondAdvPanel"),
                                QRect(0, kTopHeight, kClientWidth, kSecondHeight));
    SaveToHTMLabel_ = makeLabel(SecondAdvPanel_, QStringLiteral("SaveToHTMLabel"),
                                QStringLiteral("Save To:"), QRect(8, 8, 100, 22));
    SaveAdvDirectoryEdit_ = new FolderEdit(SecondAdvPanel_);
    SaveAdvDirectoryEdit_->setObjectName(QStringLiteral("SaveAdvDirectoryEdit"));
    SaveAdvDirectoryEdit_->setGeometry(110, 6, 495, 26);
    on(SaveAdvDirectoryEdit_, &FolderEdit::textChanged, &T_mainForm::AdvDirectoryEdit1Change);

    DownloadHTMLabel_ = makeLabel(SecondAdvPanel_, QStringLiteral("DownloadHTMLabel"),
                                  QStringLiteral("Download From:"), QRect(8, 36, 100, 22));
    DownloadAdvComboBox_ = new QComboBox(SecondAdvPanel_);
    DownloadAdvComboBox_->setObjectName(QStringLiteral("DownloadAdvComboBox"));
    DownloadAdvComboBox_->setGeometry(110, 35, 230, 24);
    DownloadAdvComboBox_->setMaxVisibleItems(20);
    // currentIndexChanged fires on every change of index, programmatic ones included; activated
    // fires only when the user picks an item.
    on(DownloadAdvComboBox_, &QComboBox::currentIndexChanged,
       &T_mainForm::DownloadAdvComboBoxChange);
    on(DownloadAdvComboBox_, &QComboBox::activated, &T_mainForm::DownloadAdvComboBoxClick);

    SaveAsHTMLabel_ = makeLabel(SecondAdvPanel_, QStringLiteral("SaveAsHTMLabel"),
                                QStringLiteral("Save As:"), QRect(8, 64, 100, 22));
    AviAdvComboBox_ = new QComboBox(SecondAdvPanel_);
    AviAdvComboBox_->setObjectName(QStringLiteral("AviAdvComboBox"));
    AviAdvComboBox_->setGeometry(110, 63, 230, 24);
    // The items follow the output format indices, so the combo index is the format index.
    add_save_as_formats(*AviAdvComboBox_);
    AviAdvComboBox_->setCurrentIndex(0);
    on(AviAdvComboBox_, &QComboBox::activated, &T_mainForm::AviAdvComboBoxClick);

    HQCheckBox_ =
        new QCheckBox(QStringLiteral("Download in high ( or HD ) quality  "), SecondAdvPanel_);
    HQCheckBox_->setObjectName(QStringLiteral("HQCheckBox"));
    HQCheckBox_->setGeometry(350, 64, 255, 22);
}

QToolButton* T_mainForm::addCommandButton(QWidget* panel, const QString& name, const QString& text,
                                          const QString& toolTip, QRect geometry) {
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setGeometry(geometry);
    return button;
}

void T_mainForm::buildBottomPanel() {
    // The bottom panel starts below the two upper panels and leaves kRightWidth free on the right
    // for the link buttons.
    const int top = kTopHeight + kSecondHeight;
    BottomAdvPanel_ = makePanel(AdvPanel1_, QStringLiteral("BottomAdvPanel"),
                                QRect(0, top, kClientWidth - kRightWidth, kClientHeight - top));
    // One row per command button: object name, text, tool tip, member handler, and the member that
    // receives the created button.
    struct Command {
        const char* name;
        const char* text;
        const char* toolTip;
        void (T_mainForm::*handler)();
        QToolButton** button;
    };
    const Command commands[] = {
        {"StartAdvToolButton", "Start", "Start Download", &T_mainForm::StartAdvToolButtonClick,
         &StartAdvToolButton_},
        {"StopAdvToolButton", "Stop", "Stop Download", &T_mainForm::StopAdvToolButtonClick,
         &StopAdvToolButton_},
        {"RemoveAdvToolButton", "Remove", "Remove Video", &T_mainForm::RemoveAdvToolButtonClick,
         &RemoveAdvToolButton_},
        {"PlayAdvToolButton", "Play", "Play Video", &T_mainForm::PlayAdvToolButtonClick,
         &PlayAdvToolButton_},
        {"OpenAdvToolButton", "Browse", "Open Folder", &T_mainForm::OpenAdvToolButtonClick,
         &OpenAdvToolButton_},
    };
    // Buttons are 88 pixels wide and 96 apart: x = 8, 104, 200, 296 and 392.
    int left = 8;
    for (const Command& command : commands) {
        *command.button = addCommandButton(
            BottomAdvPanel_, QString::fromLatin1(command.name), QString::fromLatin1(command.text),
            QString::fromLatin1(command.toolTip), QRect(left, 6, 88, 30));
        on(*command.button, &QToolButton::clicked, command.handler);
        left += 96;
    }
    // Only Start is enabled at first; enable_buttons() runs on each selection change of the list.
    StopAdvToolButton_->setEnabled(false);
    RemoveAdvToolButton_->setEnabled(false);
    PlayAdvToolButton_->setEnabled(false);
    OpenAdvToolButton_->setEnabled(false);

    MainListView_ = new QTableWidget(0, kListColumnCount, BottomAdvPanel_);
    MainListView_->setObjectName(QStringLiteral("MainListView"));
    MainListView_->setItemDelegateForColumn(kVideoColumn, new VideoCellDelegate(MainListView_));
    MainListView_->setItemDelegateForColumn(kProgressColumn,
                                            new ProgressCellDelegate(MainListView_));
    // The list sits below the buttons (6 + 30 + 8 = 44) with 8 pixels of margin on each side.
    MainListView_->setGeometry(8, 44, kClientWidth - kRightWidth - 16, kClientHeight - top - 52);
    MainListView_->setHorizontalHeaderLabels(
        {QStringLiteral("Video"), QStringLiteral("Size"), QStringLiteral("Progress")});
    MainListView_->horizontalHeaderItem(kProgressColumn)->setTextAlignment(Qt::AlignCenter);
    // The titles take whatever room the window gives; the Size column fits the longest
    // size text and the Progress column its bar.
    QHeaderView* header = MainListView_->horizontalHeader();
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(kVideoColumn, QHeaderView::Stretch);
    const QFontMetrics metrics(MainListView_->font());
    // The Size column keeps at least its preset width and widens to fit "1073.74 Mb" plus 16
    // pixels in the list's font.
    MainListView_->setColumnWidth(
        kSizeColumn, std::max(kListColumnWidths[kSizeColumn],
                              metrics.horizontalAdvance(QStringLiteral("1073.74 Mb")) + 16));
    MainListView_->setColumnWidth(kProgressColumn, kListColumnWidths[kProgressColumn]);
    MainListView_->verticalHeader()->hide();
    MainListView_->horizontalHeader()->setSectionsClickable(false);
    MainListView_->horizontalHeader()->setHighlightSections(false);
    MainListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainListView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab leaves the list for the next control; the arrows move within it.
    MainListView_->setTabKeyNavigation(false);
    MainListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainListView_->setShowGrid(true);
    MainListView_->setWordWrap(false);
    MainListView_->setContextMenuPolicy(Qt::CustomContextMenu);
    on(MainListView_, &QTableWidget::itemSelectionChanged, &T_mainForm::enable_buttons);
    connect(MainListView_, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                // The menu acts on the row under the cursor: a row outside the selection
                // becomes the selection, one inside it becomes the current row.
                const QModelIndex index = MainListView_->indexAt(position);
                if (index.isValid()) {
                    if (!MainListView_->selectionModel()->isRowSelected(index.row())) {
                        select_row(index.row());
                    }
                    MainListView_->selectionModel()->setCurrentIndex(index,
                                                                     QItemSelectionModel::NoUpdate);
                }
                // enable_buttons() runs before the menu opens, because the code above may just
                // have changed the selection.
                enable_buttons();
                PopupMenu_->popup(MainListView_->viewport()->mapToGlobal(position));
            });
}

void T_mainForm::buildRightPanel() {
    const int top = kTopHeight + kSecondHeight;
    RightAdvPanel_ =
        makePanel(AdvPanel1_, QStringLiteral("RightAdvPanel"),
                  QRect(kClientWidth - kRightWidth, top, kRightWidth, kClientHeight - top));
    // Buttons are 30 high and 38 apart from y 6 (6, 44, 82, 120, 158); rightButtons_ keeps this
    // order, which the connections below index by.
    const std::pair<const char*, const char*> links[] = {{"HomepageAdvToolButton", "Home"},
                                                         {"UpdateAdvToolButton", "Update"},
                                                         {"SupportAdvToolButton", "Support"},
                                                         {"HelpAdvToolButton", "Help"},
                                                         {"ExitAdvToolButton", "Exit"}};
    int y = 6;
    for (const auto& [name, text] : links) {
        rightButtons_.push_back(addCommandButton(RightAdvPanel_, QString::fromLatin1(name),
                                                 QString::fromLatin1(text), QString(),
                                                 QRect(4, y, kRightWidth - 12, 30)));
        y += 38;
    }
    on(rightButtons_[0], &QToolButton::clicked,
       [this] { openMakerPage(QStringLiteral("/vidmora/")); });
    on(rightButtons_[1], &QToolButton::clicked,
       [this] { openMakerPage(QStringLiteral("/vidmora/update.html")); });
    on(rightButtons_[2], &QToolButton::clicked,
       [this] { openDesktop(QUrl(QStringLiteral("mailto:support@quorvane.com"))); });
    on(rightButtons_[3], &QToolButton::clicked,
       [this] { openMakerPage(QStringLiteral("/vidmora/faq.html")); });
    on(rightButtons_[4], &QToolButton::clicked, &T_mainForm::ExitAdvToolButtonClick);
}

void T_mainForm::buildPopupMenu() {
    PopupMenu_ = new QMenu(this);
    PopupMenu_->setObjectName(QStringLiteral("PopupMenu"));
    // Adds a menu action, connects its triggered signal to the handler through on(), and returns
    // the action.
    auto item = [this](const QString& text, void (T_mainForm::*handler)()) {
        QAction* action = PopupMenu_->addAction(text);
        on(action, &QAction::triggered, handler);
        return action;
    };
    startItem_ = item(QStringLiteral("Start Download"), &T_mainForm::StartAdvToolButtonClick);
    stopItem_ = item(QStringLiteral("Stop Download"), &T_mainForm::StopAdvToolButtonClick);
    removeItem_ = item(QStringLiteral("Remove Entry"), &T_mainForm::RemoveAdvToolButtonClick);
    playItem_ = item(QStringLiteral("Play Video"), &T_mainForm::PlayAdvToolButtonClick);
    openVideoItem_ = item(QStringLiteral("Open Video"), &T_mainForm::OpenLabelClick);
    videoInfoItem_ = item(QStringLiteral("Video Info"), &T_mainForm::VideoInfoClick);
    PopupMenu_->addSeparator();
    // Start All also starts the rows a restored list brought back stopped.
    startAllItem_ = item(QStringLiteral("Start All"), &T_mainForm::StartAllClick);
    stopAllItem_ = item(QStringLiteral("Stop All"), &T_mainForm::StopAllClick);
    retryFailedItem_ = item(QStringLiteral("Retry Failed"), &T_mainForm::RetryFailedClick);
    removeFinishedItem_ = item(QStringLiteral("Remove Finished"), &T_mainForm::RemoveFinishedClick);
    for (QAction* action : {startAllItem_, stopAllItem_, retryFailedItem_, removeFinishedItem_}) {
        // Names come from the text without spaces: "Start All" becomes "StartAllAction".
        action->setObjectName(action->text().remove(QLatin1Char(' ')) + QStringLiteral("Action"));
    }
    PopupMenu_->addSeparator();
    keepListItem_ = item(QStringLiteral("Keep List Between Runs"), &T_mainForm::KeepListClick);
    // Checkable, so the item shows whether the list is kept.
    keepListItem_->setCheckable(true);
    keepListItem_->setObjectName(QStringLiteral("KeepListAction"));
    limitsItem_ = item(QStringLiteral("Download limits..."), &T_mainForm::LimitsClick);
    limitsItem_->setObjectName(QStringLiteral("LimitsAction"));
    proxyItem_ = item(QStringLiteral("Proxy settings..."), &T_mainForm::ProxySettingsClick);
    proxyItem_->setObjectName(QStringLiteral("ProxySettingsAction"));
    // The window's own menu (a right click on the window outside the list) offers the
    // proxy settings too.
    addAction(proxyItem_);
    // With ActionsContextMenu, a right click on the window shows its own actions, here only the
    // proxy item; the list has its custom menu instead.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void T_mainForm::applyColourScheme() {
    // The panels, labels, check boxes and command buttons take the panel colour; the right-hand
    // buttons are kept in a vector and so are handled separately below.
    apply_panel_colour(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             AdvPanel1_, TopAdvPanel_, SecondAdvPanel_, BottomAdvPanel_, RightAdvPanel_,
             AutoCheckBox_, HQCheckBox_, ExampleMemo_, ExampleHTMLabel_, SaveToHTMLabel_,
             DownloadHTMLabel_, SaveAsHTMLabel_, StartAdvToolButton_, StopAdvToolButton_,
             RemoveAdvToolButton_, PlayAdvToolButton_, OpenAdvToolButton_}) {
        apply_panel_colour(widget);
    }
    for (QToolButton* button : rightButtons_) {
        apply_panel_colour(button);
    }
    // The link field, the lists and the Add button keep the theme's colours, its text
    // colours included: the panel's dark text would vanish on a dark theme's fields.
    const QPalette theme = QApplication::palette();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{LinkAdvLUEdit_, AddAdvToolButton_, DownloadAdvComboBox_,
                                         AviAdvComboBox_, SaveAdvDirectoryEdit_, MainListView_}) {
        // Starting from the widget's own palette and overwriting only these six roles in all three
        // groups keeps every other role, such as the link field's grey placeholder.
        QPalette own = widget->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base,
                              QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                own.setColor(group, role, theme.color(group, role));
            }
        }
        widget->setPalette(own);
    }
}

} // namespace vidmora
