#pragma once

#include "intake/TItem.h"

#include <QWidget>

#include <cstdint>

class QFrame;
class QLabel;

namespace vidmora {

// Details of one download entry: link, service, file name, folder, format, the speed
// and time left while it downloads, and the last failure when there is one.
class T_InfoForm : public QWidget {
    Q_OBJECT
public:
    explicit T_InfoForm(QWidget* parent = nullptr);

    // Fills the value labels from `item`; `speed` is the row's speed and time left.
    void show_item(const TItem& item, const QString& speed = QString());
    // The run key of the entry shown, which the row's later speeds are matched by.
    std::uint32_t shown_key() const { return shownKey_; }
    // Shows a new speed of the entry shown ("" when its transfer is over).
    void show_speed(const QString& speed);
    QString value(const QString& caption) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* addRow(const QString& caption, const QString& valueName, int top);
    // Places the rows shown only at times (speed, error) below the fixed ones.
    void placeOptionalRows();

    QFrame* outer_;
    QFrame* inner_;
    QLabel* link_;
    QLabel* server_;
    QLabel* filename_;
    QLabel* folder_;
    QLabel* format_;
    QLabel* speedCaption_;
    QLabel* speed_;
    QLabel* errorCaption_;
    QLabel* error_;
    std::uint32_t shownKey_ = 0;
};

} // namespace vidmora
