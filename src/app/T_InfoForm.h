#pragma once

#include "intake/TItem.h"

#include <QWidget>

class QFrame;
class QLabel;

namespace vidmora {

// Details of one download entry: link, service, file name, folder, format and the last
// failure when there is one.
class T_InfoForm : public QWidget {
    Q_OBJECT
public:
    explicit T_InfoForm(QWidget* parent = nullptr);

    // Fills the value labels from `item`.
    void show_item(const TItem& item);
    QString value(const QString& caption) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* addRow(const QString& caption, const QString& valueName, int top);

    QFrame* outer_;
    QFrame* inner_;
    QLabel* link_;
    QLabel* server_;
    QLabel* filename_;
    QLabel* folder_;
    QLabel* format_;
    QLabel* errorCaption_;
    QLabel* error_;
};

} // namespace vidmora
