// The main window's speed display: each running row shows its speed and time left beside
// its title, and the information window follows the row it shows.
#include "T_InfoForm.h"
#include "T_mainForm.h"
#include "VideoCellDelegate.h"

#include <QTableWidget>

namespace vidmora {

void T_mainForm::showRowSpeed(int row, const std::string& text) {
    QTableWidgetItem* cell = MainListView_->item(row, kVideoColumn);
    if (cell == nullptr) {
        return;
    }
    const QString speed = QString::fromStdString(text);
    if (cell->data(VideoCellDelegate::kSpeedRole).toString() != speed) {
        cell->setData(VideoCellDelegate::kSpeedRole, speed);
    }
    if (infoForm_.isVisible() && infoForm_.shown_key() == ItemList_[row].thread_id) {
        infoForm_.show_speed(speed);
    }
}

QString T_mainForm::row_speed(int row) const {
    const QTableWidgetItem* cell = MainListView_->item(row, kVideoColumn);
    return cell != nullptr ? cell->data(VideoCellDelegate::kSpeedRole).toString() : QString();
}

} // namespace vidmora
