// The main window's settings side: activation, loading and storing the settings, the
// clipboard pick-up and the link field.
#include "T_mainForm.h"

#include "DownloadFromList.h"
#include "FolderEdit.h"
#include "SettingsStore.h"
#include "T_proxyForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTableWidget>

namespace vidmora {

namespace {
// The language used when none is stored. apply_language never writes this value, so the default
// leaves no language key in the settings.
constexpr int kDefaultLanguage = 10000;
const QString kFormat = QStringLiteral("format");
const QString kDownload = QStringLiteral("download");
const QString kAuto = QStringLiteral("auto");
const QString kPath = QStringLiteral("path");
const QString kLanguage = QStringLiteral("language");

// An empty path is rejected before any file lookup. A path naming a file rather than a directory
// also fails.
bool folder_exists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

QString T_mainForm::default_save_folder() const {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// Runs only when the window gains activation, not when it loses it, so the settings are reread on
// every return to the window. The base handler then does its usual work.
void T_mainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        run_guarded(*messages_, [this] { FormActivate(); });
    }
    QWidget::changeEvent(event);
}

// load_settings changes the download list with its signals blocked, so the example text is
// refreshed here explicitly before the buttons are enabled.
void T_mainForm::FormActivate() {
    load_settings();
    DownloadAdvComboBoxChange();
    enable_buttons();
}

void T_mainForm::apply_language(int language) {
    language_ = language;
    setWindowTitle(QStringLiteral(VIDMORA_PRODUCT_NAME "  " VIDMORA_VERSION));
    if (language != kDefaultLanguage) {
        services_.settings.write_reg_integer(kLanguage, language);
    }
}

// The folder edit's signals stay blocked for the whole load, so setting its text here emits
// nothing. The limits are applied before the key check, so they take effect even when nothing is
// stored.
void T_mainForm::load_settings() {
    SettingsStore& settings = services_.settings;
    const QString defaultFolder = default_save_folder();
    const QSignalBlocker folderBlocker(SaveAdvDirectoryEdit_);
    apply_limits(DownloadLimits::read(settings));
    // With no stored settings, only the language and the folder are set; the format, download and
    // auto controls keep their current state.
    if (!settings.key_exists()) {
        apply_language(kDefaultLanguage);
        SaveAdvDirectoryEdit_->setText(defaultFolder);
        return;
    }
    apply_language(settings.read_integer(kLanguage, kDefaultLanguage));

    // A stored format outside the list is treated like a missing one rather than
    // leaving the list without a selection.
    const int format = settings.read_integer(kFormat, -1);
    {
        const QSignalBlocker blocker(AviAdvComboBox_);
        // For example, a stored 7 in a list of 5, or a missing value read as -1, both select index
        // 1.
        AviAdvComboBox_->setCurrentIndex(format < 0 || format >= AviAdvComboBox_->count() ? 1
                                                                                          : format);
    }
    const int download = settings.read_integer(kDownload, 0);
    // A value of 0 or one out of range leaves the selection as it is. 0 is never stored, because
    // DownloadAdvComboBoxClick deletes the key instead.
    if (download > 0 && download < DownloadAdvComboBox_->count()) {
        const QSignalBlocker blocker(DownloadAdvComboBox_);
        DownloadAdvComboBox_->setCurrentIndex(download);
    }
    // This only ever checks the box: a missing or zero value leaves it in its current state.
    if (settings.read_integer(kAuto, 0) > 0) {
        AutoCheckBox_->setChecked(true);
    }
    const QString path = settings.read_string(kPath);
    // A stored folder that no longer exists falls back to the Documents folder.
    SaveAdvDirectoryEdit_->setText(folder_exists(path) ? path : defaultFolder);

    proxyForm_.apply_stored();
}

void T_mainForm::DownloadAdvComboBoxChange() {
    ExampleMemo_->setText(example_link_text());
}

void T_mainForm::DownloadAdvComboBoxClick() {
    const int position = DownloadAdvComboBox_->currentIndex();
    // Both position 0 and -1 (no selection) remove the key, which later reads back as the default
    // 0.
    if (position <= 0) {
        services_.settings.delete_reg(kDownload);
    } else {
        services_.settings.write_reg_integer(kDownload, position);
    }
}

void T_mainForm::AviAdvComboBoxClick() {
    const int format = AviAdvComboBox_->currentIndex();
    // Unlike the download list, index 0 is written; only -1 (no selection) removes the key.
    if (format < 0) {
        services_.settings.delete_reg(kFormat);
    } else {
        services_.settings.write_reg_integer(kFormat, format);
    }
}

void T_mainForm::AutoCheckBoxClick() {
    // Unchecking removes the key, which load_settings reads as 0.
    if (AutoCheckBox_->isChecked()) {
        services_.settings.write_reg_integer(kAuto, 1);
    } else {
        services_.settings.delete_reg(kAuto);
    }
}

void T_mainForm::AdvDirectoryEdit1Change() {
    // Text that does not name an existing folder is undone back to the previous text, and whatever
    // text remains is then stored.
    if (!folder_exists(SaveAdvDirectoryEdit_->text())) {
        SaveAdvDirectoryEdit_->undo();
    }
    // Storing nothing for the Documents folder lets a later load fall back to the default instead
    // of a fixed path.
    if (SaveAdvDirectoryEdit_->text() == default_save_folder()) {
        services_.settings.delete_reg(kPath);
    } else {
        services_.settings.write_reg_string(kPath, SaveAdvDirectoryEdit_->text());
    }
}

void T_mainForm::check_clipboard() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.size() >= 1 && text.size() <= 254 && text.startsWith(QStringLiteral("http://"))) {
        LinkAdvLUEdit_->setText(text);
    }
}

void T_mainForm::focusLinkField() {
    // Back in the link field, its text selected: the next paste replaces the last link,
    // and no other control (a check box) is left holding the focus for a stray key.
    LinkAdvLUEdit_->setFocus(Qt::OtherFocusReason);
    LinkAdvLUEdit_->selectAll();
}

} // namespace vidmora
