#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vidmora {

// A folder field: a line that cannot be typed into (it reads as plain text, and a click
// on it browses) and a browse button that picks a folder. It remembers the text before the last
// change so a handler can undo it.
class FolderEdit : public QWidget {
    Q_OBJECT
public:
    explicit FolderEdit(QWidget* parent = nullptr);

    QString text() const;
    // Changes the text (emits textChanged when it differs).
    void setText(const QString& text);
    // Shows the text before the last change again, without emitting textChanged.
    void undo();
    QToolButton* browseButton() const { return browse_; }
    QLineEdit* line() const { return line_; }

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void browse();

    QLineEdit* line_;
    QToolButton* browse_;
    QString previous_;
};

} // namespace vidmora
