// SPDX-License-Identifier: Apache-2.0
#include "savepicturedialog.h"

#include "platform/messagebox.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>

SavePictureDialog::SavePictureDialog(const QImage &image, const QString &folder, QWidget *parent)
    : QDialog(parent), image_(image), folder_(folder)
{
    setObjectName(QStringLiteral("SavePictureDialog"));
    setWindowTitle(QStringLiteral("Save Clip As Jpeg"));
    auto *form = new QFormLayout(this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("jpegName"));
    auto *nameLabel = new QLabel(QStringLiteral("Jpeg &filename:"), this);
    nameLabel->setBuddy(name_);
    form->addRow(nameLabel, name_);

    quality_ = new QSlider(Qt::Horizontal, this);
    quality_->setObjectName(QStringLiteral("quality"));
    quality_->setRange(1, 100);
    quality_->setValue(85);
    quality_->setTickPosition(QSlider::TicksBelow);
    quality_->setTickInterval(10);
    auto *qualityValue = new QLabel(QString::number(quality_->value()), this);
    qualityValue->setMinimumWidth(qualityValue->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    connect(quality_, &QSlider::valueChanged, qualityValue, [qualityValue](int v) { qualityValue->setNum(v); });
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(quality_, 1);
    qualityRow->addWidget(qualityValue);
    auto *qualityLabel = new QLabel(QStringLiteral("&Quality:"), this);
    qualityLabel->setBuddy(quality_);
    form->addRow(qualityLabel, qualityRow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("saveBtn"));
    saveButton->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    connect(saveButton, &QPushButton::clicked, this, &SavePictureDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(320);
}

std::optional<QString> SavePictureDialog::saveImage(QWidget *parent, const QImage &image, const QString &folder)
{
    SavePictureDialog dialog(image, folder, parent);
    if (platform::runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.written_;
}

void SavePictureDialog::save()
{
    QString typed = name_->text().trimmed();
    if (typed.isEmpty())
        return;  // nothing to save under; the dialog stays for a name
    // A name without an extension gets ".jpg": the file becomes a picture
    // snippet, and only a picture name tells the engine it is one.
    if (QFileInfo(typed).suffix().isEmpty())
        typed += QStringLiteral(".jpg");
    // Names are relative to the working folder the file list shows. The
    // process's current folder stays where it is: stream names of the
    // publication are looked up there, and changing it would change what
    // every other snippet shows.
    const QString full = QDir(folder_).absoluteFilePath(typed);
    if (QFileInfo::exists(full)) {
        const int answer = platform::MessageBox::ask(this, platform::Icon::Question,
                                                     full + QStringLiteral(" exists.\nOverwrite?"),
                                                     platform::Yes | platform::No);
        if (answer != platform::Yes)
            return reject();
    }
    if (!writeJpeg(image_, full, quality_->value())) {
        platform::MessageBox::tell(this, platform::Icon::Warning, QStringLiteral("Could not save Jpeg"));
        return reject();
    }
    // The full name goes back; the snippet made for the picture keeps it as
    // it keeps a file dragged from the file list (relative to the sim's
    // folder when the picture lies inside it).
    written_ = full;
    accept();
}

bool SavePictureDialog::writeJpeg(const QImage &image, const QString &fileName, int quality)
{
    if (image.isNull() || QFileInfo(fileName).isDir())
        return false;
    // JPEG has no transparency: the picture is drawn on white first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    // The final flush is checked before the file takes the old one's place:
    // a full disk must not leave a cut-short picture behind.
    if (!writer.write(flat) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
