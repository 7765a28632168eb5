// SPDX-License-Identifier: GPL-3.0-or-later
#include "NavigationToolbar2.h"

#include "ClusterPlot.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "FileIOGUI.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStyle>
#include <QSvgGenerator>

#include <stdexcept>

namespace {

// Drives the plot in canvas from a row of toolbar actions. The constructor builds them and
// connects them through ExceptionHandler::guarded: Home calls the canvas directly, Pan and Zoom
// share setMode, and Save runs save_figure. That asks the replaceable chooser for a path and hands
// it to save_to, which picks a writer by the suffix and throws on failure; save_figure turns the
// exception into a warning box.
QString askForFile(QWidget *parent)
{
    // Passed in as the filter selected at first and written back by the dialog with the one the
    // user picked.
    QString filter = QStringLiteral("PNG image (*.png)");
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save the plot"), QDir::homePath() + QStringLiteral("/clusters.png"),
        QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"), &filter,
        FileIOGUI::dialogOptions());
    // A name typed without a suffix takes that of the picked filter, as save_to refuses a path
    // whose suffix it does not know: "plot" under the SVG filter becomes "plot.svg".
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += filter.contains(QLatin1String("svg"))   ? QStringLiteral(".svg")
                : filter.contains(QLatin1String("pdf")) ? QStringLiteral(".pdf")
                                                        : QStringLiteral(".png");
    }
    return path;
}

} // namespace

NavigationToolbar2::NavigationToolbar2(ClusterPlot *plot, QWidget *parent)
    : QToolBar(parent), canvas(plot), chooseFile(&askForFile)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actionHome = addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Home"));
    actionHome->setToolTip(QStringLiteral("Show the whole plot"));
    addSeparator();
    actionPan = addAction(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Pan"));
    actionPan->setToolTip(QStringLiteral("Drag to move the view; the wheel zooms"));
    actionZoom =
        addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Zoom"));
    actionZoom->setToolTip(QStringLiteral("Drag a rectangle to zoom into"));
    auto *modes = new QActionGroup(this);
    // ExclusiveOptional lets a second click switch the checked mode off, leaving neither; plain
    // exclusivity would keep one always on.
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *mode : {actionPan, actionZoom}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    addSeparator();
    actionSave =
        addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    actionSave->setToolTip(QStringLiteral("Save the plot as PNG, SVG or PDF"));

    connect(actionHome, &QAction::triggered, this,
            ExceptionHandler::guarded([this] { canvas->home(); }));
    // The group's signal comes after the check marks have changed, so setMode can read both. It
    // answers clicks, not setChecked() called from code.
    connect(modes, &QActionGroup::triggered, this,
            ExceptionHandler::guarded([this] { setMode(); }));
    connect(actionSave, &QAction::triggered, this,
            ExceptionHandler::guarded([this] { save_figure(); }));
}

NavigationToolbar2::~NavigationToolbar2() = default;

void NavigationToolbar2::setSaveChooser(SaveChooser chooser)
{
    // The function must not be empty, as save_figure calls it without a test.
    chooseFile = std::move(chooser);
}

void NavigationToolbar2::setMode()
{
    // Changes the range drag flag alone; the plot's other interactions, such as wheel zoom, stay
    // as they were.
    canvas->setInteraction(QCP::iRangeDrag, actionPan->isChecked());
    canvas->setSelectionRectMode(actionZoom->isChecked() ? QCP::srmZoom : QCP::srmNone);
    canvas->setCursor(actionPan->isChecked()    ? Qt::OpenHandCursor
                      : actionZoom->isChecked() ? Qt::CrossCursor
                                                : Qt::ArrowCursor);
}

void NavigationToolbar2::save_figure()
{
    const QString path = chooseFile(this);
    if (path.isEmpty()) {
        return;
    }
    try {
        save_to(path);
    } catch (const std::exception &failure) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The plot could not be saved: %1 ")
                                 .arg(QString::fromStdString(failure.what())));
    }
}

void NavigationToolbar2::save_to(const QString &path) const
{
    // Lower case, so that "PLOT.PNG" is taken as well.
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool saved = false;
    if (suffix == QLatin1String("png")) {
        saved = canvas->savePng(path);
    } else if (suffix == QLatin1String("pdf")) {
        saved = canvas->savePdf(path);
    } else if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        // File name, size and view box have to be set before painting begins. The view box equals
        // the widget's rectangle, so one SVG unit is one widget pixel.
        svg.setFileName(path);
        svg.setSize(canvas->size());
        svg.setViewBox(canvas->rect());
        svg.setTitle(QStringLiteral("2D Visualization of Sentence Clusters"));
        QCPPainter painter;
        saved = painter.begin(&svg);
        if (saved) {
            canvas->toPainter(&painter, canvas->width(), canvas->height());
            // Ended here rather than by the destructor, so that a failure counts and the file is
            // complete before the check below.
            saved = painter.end();
        }
    } else {
        fail(QStringLiteral("Choose a file name ending in .png, .svg or .pdf"));
    }
    // Both tests are needed: an older file at the path would pass isFile() even if this write
    // failed.
    if (!saved || !QFileInfo(path).isFile()) {
        fail(QStringLiteral("Cannot write %1").arg(path));
    }
}
