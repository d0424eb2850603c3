// SPDX-License-Identifier: Apache-2.0
// "Save Clip As Jpeg": a picture dropped from another program onto the
// file list becomes a JPEG file and a snippet, or nothing at all.
#include "composertest.h"
#include "model/files.h"
#include "model/publication.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "savepicturedialog.h"
#include "workspace/pagearea.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTest>

using composer::Publication;
using composertest::child;
using composertest::shownTexts;

namespace {

// A picture with detail everywhere, so that the quality shows in the size.
QImage noisyPicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    QRandomGenerator random(14);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(int(random.bounded(256)), (x * 3) % 256, (y * 5) % 256));
    return image;
}

// The dialog as the user fills it: a name, a quality, then Save.
void fillAndSave(const QString &name, int quality)
{
    platform::queueModalHandler([name, quality](QDialog &dialog) {
        auto &clip = static_cast<SavePictureDialog &>(dialog);
        QCOMPARE(clip.windowTitle(), QStringLiteral("Save Clip As Jpeg"));
        clip.nameField()->setText(name);
        clip.qualitySlider()->setValue(quality);
        child<QPushButton>(&clip, "saveBtn")->click();
    });
}

}  // namespace

class SavePictureDialogTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    SavePictureDialogTest() : WorkspaceSuite() {}

private slots:
    void init()
    {
        WorkspaceSuite::init();
        QVERIFY(workspace_);
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "AddPageBtn"), Qt::LeftButton);
    }

    void theDialogAsItOpens()
    {
        SavePictureDialog dialog(noisyPicture(), folder_->path());
        QCOMPARE(dialog.nameField()->text(), QString());
        const QSlider *quality = dialog.qualitySlider();
        QCOMPARE(quality->minimum(), 1);
        QCOMPARE(quality->maximum(), 100);
        QCOMPARE(quality->value(), 85);
        QVERIFY(quality->tickPosition() != QSlider::NoTicks);
        QVERIFY(child<QPushButton>(&dialog, "saveBtn")->isDefault());
    }

    // What a drop leaves behind, for each answer the user can give.
    void droppedPicture_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");      // the file's name in the working folder
        QTest::addColumn<QByteArray>("before");  // the file's bytes before; empty: no file
        QTest::addColumn<int>("answer");         // to the overwrite question
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("written");
        const QString exists = QStringLiteral(" exists.\nOverwrite?");
        QTest::newRow("new name") << "fresh.jpg" << "fresh.jpg" << QByteArray() << 0 << QStringList() << true;
        // A picture snippet is known by its name: one without an extension
        // gets ".jpg".
        QTest::newRow("no extension") << "plain" << "plain.jpg" << QByteArray() << 0 << QStringList() << true;
        QTest::newRow("existing name, No") << "taken.jpg" << "taken.jpg" << QByteArray("older picture")
                                           << int(platform::No) << QStringList{"FOLDER/taken.jpg" + exists} << false;
        QTest::newRow("existing name, Yes") << "taken.jpg" << "taken.jpg" << QByteArray("older picture")
                                            << int(platform::Yes) << QStringList{"FOLDER/taken.jpg" + exists} << true;
        QTest::newRow("folder that does not exist") << "missing/pic.jpg" << "missing/pic.jpg" << QByteArray() << 0
                                                    << QStringList{"Could not save Jpeg"} << false;
    }

    void droppedPicture()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QByteArray, before);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(bool, written);
        const QString file = folder_->filePath(saved);
        if (!before.isEmpty())
            composertest::writeBytes(file, before);
        if (answer)
            platform::MessageBox::queueAnswer(answer);
        fillAndSave(typed, 85);
        const QString currentBefore = QDir::currentPath();

        Workspace &w = *workspace_;
        QMimeData picture;
        picture.setImageData(noisyPicture());
        QWidget *list = child<QListView>(&w, "fileList")->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &drop);

        QCOMPARE(platform::unansweredModals(), 0);
        QStringList expected;
        for (const QString &text : shown)
            expected << QString(text).replace(QStringLiteral("FOLDER"), folder_->path());
        QCOMPARE(shownTexts(), expected);
        const Publication &p = w.publication();
        if (!written) {
            QCOMPARE(composertest::readBytes(file), before);
            QVERIFY(p.streams().isEmpty());
            QVERIFY(p.page(0)->uses().empty());
            return;
        }
        // A JPEG of the picture's size, and a snippet for it.
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(160, 120));
        // The snippet names the file in full, so it is found whatever the
        // current folder, which saving the picture leaves where it was.
        QCOMPARE(p.streams(), QList<QByteArray>{QFile::encodeName(file)});
        QCOMPARE(QDir::currentPath(), currentBefore);
        QCOMPARE(p.page(0)->uses().size(), std::size_t(1));
        // Dropped at left 20, top 120, at the size it prints.
        SnippetFrame *frame = w.pageArea().frameOf(p.page(0)->uses().front().get());
        QVERIFY(frame);
        QCOMPARE(frame->boxOnPage().topLeft(), QPoint(20, 120));
        QCOMPARE(p.inchesOf(p.page(0)->uses().front().get()).width, 160 / 72.0);
        // No temporary file stays behind.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{saved});
    }

    // The slider's quality is what the file is written with: a lower
    // quality gives a smaller file, and the file is still the picture.
    void theSlidersQualityIsApplied()
    {
        const QImage picture = noisyPicture();
        qint64 previous = 0;
        for (int quality : {1, 40, 85, 100}) {
            const QString name = QStringLiteral("q%1.jpg").arg(quality);
            fillAndSave(name, quality);
            QCOMPARE(SavePictureDialog::saveImage(workspace_.get(), picture, folder_->path()),
                     std::optional<QString>(folder_->filePath(name)));
            const qint64 size = QFileInfo(folder_->filePath(name)).size();
            QVERIFY2(size > previous, qPrintable(QStringLiteral("quality %1 gave %2 bytes").arg(quality).arg(size)));
            previous = size;
            QCOMPARE(composer::jpegPixelSize(QFile::encodeName(folder_->filePath(name))), std::optional<QSize>(picture.size()));
        }
    }

private:
};

QTEST_MAIN(SavePictureDialogTest)
#include "savepicturedialog_test.moc"
