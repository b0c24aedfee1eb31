#pragma once

#include <QStyledItemDelegate>

namespace vidmora {

// Draws a row's Video cell: the title, and while the row downloads its speed and time
// left at the cell's right end, the title shortened to make room. The speed lives in
// the cell's own role, so the cell's text stays the title.
class VideoCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpeedRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace vidmora
