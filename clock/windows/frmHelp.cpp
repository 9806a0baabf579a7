#include "frmHelp.h"

#include "AppFonts.h"
#include "AppPaths.h"
#include "ButtonColours.h"
#include "ButtonPlus.h"
#include "ErrorNumbers.h"
#include "FileSystem.h"
#include "MessageBoxes.h"
#include "ProgramIcon.h"
#include "RichTextBox.h"
#include "RtfReader.h"
#include "SystemColours.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "modTBMargins.h"

#include <QFileInfo>
#include <QTextCursor>

namespace {

// Reads the help file, or says why it could not.
bool readHelpFile(const QString& path, QByteArray* data, ErrorInfo* error)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() > frmHelp::MaxHelpFileBytes) {
        *error = ErrorNumbers::fromNumber(ErrorNumbers::OutOfMemory);
        return false;
    }
    QString reason;
    if (!info.isFile() || !FileSystem::instance().readAll(path, data, &reason)) {
        *error = ErrorNumbers::forUnreadableFile(path);
        return false;
    }
    return true;
}

} // namespace

frmHelp::frmHelp(QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help - Tickwell"));
    setWindowIcon(programIcon());
    setFixedSize(twips(ClientWidthTwips), twips(ClientHeightTwips));
    setFont(AppFonts::msSansSerif(8.25));
    useTooltipColours(this);

    // Tab order: the button, then the text.
    cmdOK = new ButtonPlus(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(1575, 3840, 975, 375));
    cmdOK->setFont(AppFonts::msSansSerif(8.25));
    cmdOK->setDefault(true);
    connect(cmdOK, &QAbstractButton::clicked, this, &frmHelp::cmdOK_Click);

    RTB1 = new RichTextBox(this);
    RTB1->setObjectName(QStringLiteral("RTB1"));
    RTB1->setGeometry(twipsRect(120, 120, 3900, 3615));
    RTB1->setFont(AppFonts::msSansSerif(8.25));
    RTB1->setAccessibleName(QStringLiteral("Help text"));
    setTabOrder(cmdOK, RTB1);
}

frmHelp::~frmHelp() = default;

void frmHelp::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // 1-2.
    modTBMargins::SetLeftMargin(RTB1, 8);
    modTBMargins::SetRightMargin(RTB1, 8);
    // 3. The steps after a failure are skipped, as after an error in any step.
    const QString path = AppPaths::AppFolder() + QStringLiteral("TKWHelp.rtf");
    QByteArray data;
    ErrorInfo error;
    if (!readHelpFile(path, &data, &error)) {
        MessageBoxes::instance().inform(nullptr, QStringLiteral("Tickwell"), ErrorNumbers::boxText(error));
        return;
    }
    // Damaged text shows as far as it could be read; that is no error.
    RtfReader::read(data, RTB1->document());
    // The box's cursor was carried along to the end by the reading.
    RTB1->moveCursor(QTextCursor::Start);
    // 4.
    SetButtonColours(this);
}

void frmHelp::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        Form_Load();
        // Centred on the screen each time it is shown.
        centreOnScreen(this, m_mainWindow ? m_mainWindow->screen() : nullptr, m_mainWindow);
    }
    QDialog::setVisible(visible);
}

void frmHelp::cmdOK_Click()
{
    close();
}
