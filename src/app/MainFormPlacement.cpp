// The main window's room: the panels follow its size, and its size and place on the
// screen are kept from one run to the next.
#include "T_mainForm.h"

#include "FolderEdit.h"
#include "MainFormGeometry.h"
#include "T_waitForm.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace vidmora {

namespace {
// The window's place lives beside the settings, not among them: a first run is told by
// the settings key, which a stored window place must not create.
std::unique_ptr<QSettings> placement_store() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvane"),
                                       QStringLiteral("Vidmora Video Downloader window"));
}

const QString kPosition = QStringLiteral("position");
const QString kSize = QStringLiteral("size");
const QString kMaximised = QStringLiteral("maximised");
} // namespace

void T_mainForm::layoutPanels() {
    if (AdvPanel1_ == nullptr) {
        return;
    }
    const int w = width();
    const int h = height();
    const int top = kTopHeight + kSecondHeight;
    AdvPanel1_->setGeometry(rect());
    TopAdvPanel_->setGeometry(0, 0, w, kTopHeight);
    LinkAdvLUEdit_->setGeometry(8, 10, w - 113, 26);
    AddAdvToolButton_->setGeometry(w - 97, 8, 89, 30);
    ExampleMemo_->setGeometry(70, 62, w - 78, 20);
    SecondAdvPanel_->setGeometry(0, kTopHeight, w, kSecondHeight);
    SaveAdvDirectoryEdit_->setGeometry(110, 6, w - 118, 26);
    BottomAdvPanel_->setGeometry(0, top, w - kRightWidth, h - top);
    MainListView_->setGeometry(8, 44, w - kRightWidth - 16, h - top - 52);
    RightAdvPanel_->setGeometry(w - kRightWidth, top, kRightWidth, h - top);
}

void T_mainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanels();
}

void T_mainForm::keyPressEvent(QKeyEvent* event) {
    // Escape while a page is grabbed means the wait window's Stop.
    if (event->key() == Qt::Key_Escape && grabbing_) {
        waitForm_.Stop1AdvToolButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void T_mainForm::place_on_screen(const QRect& available) {
    // The frame the window manager adds, as it is once shown, or as the style draws one.
    QSize frame = frameGeometry().size() - size();
    if (frame.isEmpty()) {
        const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        frame = QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
    }
    // A window manager may put a new window lower than asked (a title bar's height and
    // more was seen), so a screen that is short of room keeps that much spare.
    const QSize room =
        (available.size() - frame - QSize(0, frame.height())).expandedTo(QSize(1, 1));
    setMinimumSize(QSize(kClientWidth, kClientHeight).boundedTo(room));

    const std::unique_ptr<QSettings> store = placement_store();
    // The place is the frame's top left corner, as move() takes it.
    QPoint place = store->value(kPosition).toPoint();
    QSize wanted = store->value(kSize).toSize();
    const bool remembered = wanted.isValid() && store->contains(kPosition) &&
                            available.contains(QRect(place, wanted + frame).center());
    if (!remembered) {
        wanted = QSize(kClientWidth, kClientHeight);
    }
    wanted = wanted.boundedTo(room).expandedTo(minimumSize());
    const QSize outer = wanted + frame;
    if (!remembered) {
        place = available.center() - QPoint(outer.width() / 2, outer.height() / 2);
    }
    // Kept whole on the screen, its title bar first.
    place.setX(std::clamp(place.x(), available.left(),
                          std::max(available.left(), available.right() + 1 - outer.width())));
    place.setY(std::clamp(place.y(), available.top(),
                          std::max(available.top(), available.bottom() + 1 - outer.height())));
    resize(wanted);
    move(place);
    if (remembered && store->value(kMaximised).toBool()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void T_mainForm::store_placement() {
    const std::unique_ptr<QSettings> store = placement_store();
    // A maximised window keeps the place and size it goes back to.
    if (!isMaximized()) {
        store->setValue(kPosition, pos());
        store->setValue(kSize, size());
    }
    store->setValue(kMaximised, isMaximized());
}

} // namespace vidmora
