#pragma once

#include <QStyledItemDelegate>

namespace vidmora {

// Draws a row's Progress cell as a bar in the colour of the row's state (RowState, kept
// in the cell's state role) with the cell's text on it, so that done, stopped, failed
// and converting rows differ at a glance.
class ProgressCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kStateRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vidmora
