#pragma once

#include "DownloadLimits.h"

#include <QWidget>

class QComboBox;
class QSpinBox;

namespace vidmora {

// The small window of the download limits: how many downloads run at once (the others wait
// in the queue) and a speed limit for the program as a whole. A change takes effect at once.
class T_limitsForm : public QWidget {
    Q_OBJECT
public:
    explicit T_limitsForm(QWidget* parent = nullptr);

    // Shows `limits` without telling anyone.
    void show_limits(const DownloadLimits& limits);
    DownloadLimits limits() const;
    QComboBox* atOnceBox() const { return atOnce_; }
    QSpinBox* speedBox() const { return speed_; }

signals:
    void limitsChanged(const vidmora::DownloadLimits& limits);

private:
    QComboBox* atOnce_;
    QSpinBox* speed_;
};

} // namespace vidmora
