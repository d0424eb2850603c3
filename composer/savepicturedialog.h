// SPDX-License-Identifier: Apache-2.0
// "Save Clip As Jpeg": saves a picture (from the clipboard, or dropped from
// another program) as a JPEG file in the working folder, with a chosen
// quality.
#pragma once

#include <QDialog>
#include <QImage>

#include <optional>

class QLineEdit;
class QSlider;

class SavePictureDialog : public QDialog {
    Q_OBJECT

public:
    SavePictureDialog(const QImage &image, const QString &folder, QWidget *parent = nullptr);

    // Runs the dialog once. Returns the full name of the file written, or
    // nothing when none was.
    static std::optional<QString> saveImage(QWidget *parent, const QImage &image, const QString &folder);

    QLineEdit *nameField() const { return name_; }
    QSlider *qualitySlider() const { return quality_; }
    // Writes image as a JPEG file of that quality, whole or not at all.
    static bool writeJpeg(const QImage &image, const QString &fileName, int quality);

private:
    void save();

    QImage image_;
    QString folder_;
    QLineEdit *name_;
    QSlider *quality_;
    QString written_;
};
