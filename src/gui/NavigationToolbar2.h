// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolBar>

#include <functional>

class ClusterPlot;
class QAction;

// The plot's navigation tools: Home (the whole result), Pan (drag the view),
// Zoom (drag a rectangle to zoom into) and Save (PNG, SVG or PDF). The wheel
// zooms in every mode.
class NavigationToolbar2 : public QToolBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationToolbar2)

public:
    // Asks where to save; an empty text when cancelled. Replaced in tests.
    using SaveChooser = std::function<QString(QWidget *parent)>;

    NavigationToolbar2(ClusterPlot *canvas, QWidget *parent);
    ~NavigationToolbar2() override;

    void setSaveChooser(SaveChooser chooser);
    // Writes the plot to `path` as its suffix says (.png, .svg or .pdf);
    // throws when the suffix is none of these or the file cannot be written.
    void save_to(const QString &path) const;

    QAction *actionHome = nullptr;
    QAction *actionPan = nullptr;
    QAction *actionZoom = nullptr;
    QAction *actionSave = nullptr;

public slots:
    void save_figure();

private:
    void setMode();

    ClusterPlot *const canvas;
    SaveChooser chooseFile;
};
