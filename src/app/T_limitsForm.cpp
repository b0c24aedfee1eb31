/*
 * Builds the download limits window from a combo box of concurrent-download counts and a speed
 * spin box. Every user edit of either control emits limitsChanged with the whole set as limits()
 * reads it back. show_limits() loads values while both controls' signals are blocked, so loading
 * stored limits emits nothing.
 */
#include "T_limitsForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vidmora {

T_limitsForm::T_limitsForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("_limitsForm"));
    setWindowTitle(QStringLiteral("Download limits"));

    atOnce_ = new QComboBox(this);
    atOnce_->setObjectName(QStringLiteral("AtOnceComboBox"));
    // Item n sits at index n - 1 and carries n as data; "No limit" comes last and carries 0, so
    // limits() reads the count from the data and never from the index.
    for (int n = 1; n <= DownloadLimits::kMostAtOnce; ++n) {
        atOnce_->addItem(QString::number(n), n);
    }
    atOnce_->addItem(QStringLiteral("No limit"), 0);

    speed_ = new QSpinBox(this);
    speed_->setObjectName(QStringLiteral("SpeedLimitSpinBox"));
    // 0 KB/s is the lowest value and means no limit; steps are 64 KB/s, sped up while a button is
    // held.
    speed_->setRange(0, DownloadLimits::kMostKilobytesPerSecond);
    speed_->setSingleStep(64);
    speed_->setSuffix(QStringLiteral(" KB/s"));
    // 0 is shown as what it means.
    speed_->setSpecialValueText(QStringLiteral("No limit"));
    speed_->setAccelerated(true);

    auto* form = new QFormLayout;
    auto* atOnceLabel = new QLabel(QStringLiteral("&At most, downloads at once:"), this);
    atOnceLabel->setBuddy(atOnce_);
    form->addRow(atOnceLabel, atOnce_);
    auto* speedLabel = new QLabel(QStringLiteral("&Speed limit for all downloads:"), this);
    speedLabel->setBuddy(speed_);
    form->addRow(speedLabel, speed_);
    auto* note = new QLabel(QStringLiteral("Further downloads wait in the queue (\"Queued\") and "
                                           "start in list order as others end."),
                            this);
    note->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(close, 0, Qt::AlignRight);

    // Both controls fire the same lambda, so one edit emits the complete limits, never just the
    // changed value.
    const auto changed = [this] { emit limitsChanged(limits()); };
    connect(atOnce_, &QComboBox::currentIndexChanged, this, changed);
    connect(speed_, &QSpinBox::valueChanged, this, changed);
}

void T_limitsForm::show_limits(const DownloadLimits& limits) {
    const QSignalBlocker atOnceBlocker(atOnce_);
    const QSignalBlocker speedBlocker(speed_);
    const int index = atOnce_->findData(limits.atOnce);
    // A count that matches no item falls back to the default count's item, at index kDefaultAtOnce
    // - 1 because item n is at index n - 1; a stored 3 finds index 2 directly.
    atOnce_->setCurrentIndex(index >= 0 ? index : DownloadLimits::kDefaultAtOnce - 1);
    // QSpinBox clamps a stored value outside 0 to kMostKilobytesPerSecond into that range.
    speed_->setValue(limits.kilobytesPerSecond);
}

DownloadLimits T_limitsForm::limits() const {
    DownloadLimits limits;
    // "No limit" yields 0 here.
    limits.atOnce = atOnce_->currentData().toInt();
    limits.kilobytesPerSecond = speed_->value();
    return limits;
}

} // namespace vidmora
