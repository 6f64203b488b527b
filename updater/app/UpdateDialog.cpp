/*
 * Builds the update dialog and runs one install from it. The constructor adds one row per offered
 * file in the offer's order, so a row's index is its file's index. While install runs, the
 * updater's rowState and progress signals repaint the rows and the bar. upgradeClicked installs
 * first, then turns its button into a change-log link. Every way of closing ends in done, which
 * records a skipped version if asked and then calls the restart function; the busy flag blocks
 * closing during an install.
 */
#include "updater/app/UpdateDialog.h"

#include "updater/app/Messages.h"
#include "updater/core/MainProgram.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace ravelup {

namespace {

const QString UpgradeCaption = QStringLiteral("升 级");
const QString ViewChangesCaption = QStringLiteral("查看更新");

// Paints the 64×64 dialog picture: a rounded square with a vertical gradient, and a white downward
// arrow above a bar.
QPixmap DialogPicture()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(0x4f, 0x9c, 0xe8));
    fill.setColorAt(1, QColor(0x1f, 0x5f, 0xb0));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    QPainterPath arrow;
    arrow.moveTo(26, 14);
    arrow.lineTo(38, 14);
    arrow.lineTo(38, 32);
    arrow.lineTo(47, 32);
    arrow.lineTo(32, 48);
    arrow.lineTo(17, 32);
    arrow.lineTo(26, 32);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.fillRect(QRectF(16, 51, 32, 4), Qt::white);
    return pixmap;
}

} // namespace

QIcon StatePicture(RowState state)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    // No picture yet: an empty one keeps the names in line.
    if (state == RowState::None) return QIcon(pixmap);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Working, Done and any other state (failed) each get their own colour, and the same three-way
    // split chooses the white mark drawn below.
    const QColor colour = state == RowState::Working ? QColor(0x2f, 0x80, 0xd0)
                          : state == RowState::Done  ? QColor(0x2e, 0x9d, 0x3e)
                                                     : QColor(0xd0, 0x30, 0x30);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (state == RowState::Working) {
        p.drawLine(QPointF(8, 4), QPointF(8, 11));
        p.drawPolyline(QPolygonF({QPointF(5, 8.5), QPointF(8, 11.5), QPointF(11, 8.5)}));
    } else if (state == RowState::Done) {
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
    } else {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return QIcon(pixmap);
}

UpdateDialog::UpdateDialog(Updater& updater, CheckResult offer, std::function<void()> restart, QWidget* parent)
    : QDialog(parent), m_updater(updater), m_offer(std::move(offer)), m_restart(std::move(restart))
{
    setObjectName(QStringLiteral("Form_Update"));
    setWindowTitle(QStringLiteral("在线升级"));

    auto* picture = new QLabel(this);
    picture->setPixmap(DialogPicture());
    picture->setAlignment(Qt::AlignTop);

    m_files = new QTreeWidget(this);
    m_files->setObjectName(QStringLiteral("FileList"));
    m_files->setRootIsDecorated(false);
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_files->setFocusPolicy(Qt::NoFocus);
    m_files->setHeaderLabels({QStringLiteral("  文件名"), QStringLiteral("版本号"), QStringLiteral("更新日期")});
    m_files->header()->setStretchLastSection(false);
    m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_files->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_files->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_files->setColumnWidth(1, 60);
    m_files->setColumnWidth(2, 90);
    // Rows are never reordered or removed, so setRowState can find a file by its index with
    // topLevelItem.
    for (const OfferedFile& f : m_offer.descriptor.files) {
        auto* item = new QTreeWidgetItem(m_files, {f.name, m_offer.descriptor.version, m_offer.descriptor.date});
        item->setData(0, StateRole, static_cast<int>(RowState::None));
        item->setIcon(0, StatePicture(RowState::None));
        item->setToolTip(0, f.url.toString());
    }

    m_status = new QLabel(QStringLiteral("系统发现有新版本需要更新，是否马上升级更新？"), this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_upgrade = new QPushButton(UpgradeCaption, this);
    m_upgrade->setObjectName(QStringLiteral("UpgradeButton"));
    m_upgrade->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_skip = new QCheckBox(QStringLiteral("不再升级此版本"), this);
    m_skip->setObjectName(QStringLiteral("SkipVersionBox"));

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(m_files, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skip);
    buttons->addStretch();
    buttons->addWidget(m_upgrade);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    // The width adds the layout's left and right margins, so the area inside them keeps a fixed
    // width whatever margins the style supplies.
    resize(468 + margins - 22, 300);

    connect(m_upgrade, &QPushButton::clicked, this, &UpdateDialog::upgradeClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ticking the skip box closes the dialog at once; done then records the version as skipped.
    connect(m_skip, &QCheckBox::clicked, this, &QDialog::reject);
    connect(&m_updater, &Updater::rowState, this, &UpdateDialog::setRowState);
    connect(&m_updater, &Updater::progress, this, &UpdateDialog::showProgress);
}

void UpdateDialog::closeMainProgramLogin()
{
    // Only a main program that answers login is sent close-login; any other answer leaves it
    // alone.
    if (AskMainProgram(QStringLiteral("state")) == QStringLiteral("login")) AskMainProgram(QStringLiteral("close-login"));
}

void UpdateDialog::setBusy(bool busy)
{
    // m_busy is read by closeEvent and done, and disabling all three buttons keeps a second click
    // from starting another install.
    m_busy = busy;
    m_upgrade->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_skip->setEnabled(!busy);
}

void UpdateDialog::upgradeClicked()
{
    // After one attempt the button carries the change-log caption, so a second click opens the
    // edition's change log and closes the dialog with accept.
    if (m_upgrade->text() == ViewChangesCaption) {
        QDesktopServices::openUrl(QUrl(ChangeLogUrl(m_updater.installation().edition)));
        accept();
        return;
    }
    m_status->setText(QStringLiteral("升级进度："));
    setBusy(true);
    // A refusal stops before anything is downloaded, and the buttons are enabled again so the user
    // can still cancel or skip.
    if (const QString refusal = m_updater.refusal(); !refusal.isEmpty()) {
        ShowInformation(this, refusal);
        setBusy(false);
        return;
    }
    const bool ok = m_updater.install(m_offer);
    setBusy(false);
    if (ok) {
        m_status->setText(QStringLiteral("升级完成。"));
    } else {
        // Each failed row carries its reason as its tooltip.
        QStringList failed;
        // messages() holds one entry per row at that row's index, empty for a file without a
        // problem, and a general reason after them at index files.size(); value() gives an empty
        // string past the end. With three files and messages ["", "x", ""], only the second file
        // is listed; with no non-empty row entry, the text at index 3 is shown.
        const auto& files = m_offer.descriptor.files;
        for (int row = 0; row < files.size(); ++row)
            if (!m_updater.messages().value(row).isEmpty()) failed << files.at(row).name;
        m_status->setText(failed.isEmpty() ? QStringLiteral("升级没有完成：") + m_updater.messages().value(files.size())
                                           : QStringLiteral("升级没有完成，失败的文件：") + failed.join(QStringLiteral("、")));
    }
    // On success or failure the buttons change to view changes and finish, so an upgrade is
    // offered only once per dialog.
    m_upgrade->setText(ViewChangesCaption);
    m_cancel->setText(QStringLiteral("完 成"));
}

void UpdateDialog::setRowState(int row, RowState state, const QString& message)
{
    QTreeWidgetItem* item = m_files->topLevelItem(row);
    // A row the list does not have is ignored.
    if (!item) return;
    item->setIcon(0, StatePicture(state));
    item->setData(0, StateRole, static_cast<int>(state));
    if (!message.isEmpty()) item->setToolTip(0, message);
    m_files->scrollToItem(item);
}

void UpdateDialog::showProgress(qint64 received, qint64 total)
{
    // QProgressBar counts in int: large files are shown in KiB.
    const int shift = total > std::numeric_limits<int>::max() ? 10 : 0;
    if (total > 0) {
        m_progress->setRange(0, static_cast<int>(total >> shift));
        m_progress->setValue(static_cast<int>(received >> shift));
    } else if (total < 0) {
        m_progress->setRange(0, 0); // size unknown: busy
    } else {
        // A zero total resets the bar to an empty 0–100 range.
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
    }
}

void UpdateDialog::closeEvent(QCloseEvent* event)
{
    // A download runs on this thread: the dialog stays until it ends.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UpdateDialog::done(int result)
{
    // While busy, every request to finish (cancel, the skip box, Escape) is dropped, matching
    // closeEvent.
    if (m_busy) return;
    if (m_skip->isChecked()) {
        // A skip that cannot be recorded is only reported; the dialog still closes.
        if (const QString problem = m_updater.skip(m_offer.descriptor.version); !problem.isEmpty())
            ShowInformation(this, problem);
    }
    QDialog::done(result);
    // The restart function runs after the dialog has finished, on every closing path, including
    // accept after the change log is opened.
    if (m_restart) m_restart();
}

} // namespace ravelup
