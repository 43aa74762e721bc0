#pragma once

// The render tools ("corvane --render-sample", "--render-views", "--render-icon"):
// the app's screens drawn from the sample project into PNG files, with no
// display, for screenshots and visual review, and the app's icon drawn from its artwork.
//
// The pictures are the same on every machine: the tools draw at a fixed
// instant, in UTC, in US English, over a scratch projects file and settings
// file (removed when the tool ends, however it ends) and secrets held in
// memory; nothing reads the user's projects, settings or keyring. Each file
// written is announced by a line "wrote <path>" on standard output. Interrupted
// (SIGINT, SIGTERM, SIGHUP), a tool stops before its next file with the error
// "Rendering was stopped." and removes its scratch files all the same.

#include "ui/glance/ForecastWidgetView.h"

#include <QString>
#include <QWidget>

namespace corvane::SelfTest {

// The forecast screen of the sample project with history, 1000 points wide, written at scale 2.
void renderSample(const QString &path, bool dark);

// Six screens written into `directory`, in this order: "briefing", "matrix", "evidence",
// "menubar", "prompts" and "widgets", each followed by "-dark" when `dark` and by ".png". The
// first failure ends the tool and leaves the files already written. An empty `directory` is
// refused as a missing one is.
void renderViews(const QString &directory, bool dark);

// "--render-icon": the icon's artwork at 1024 by 1024 pixels, always in the light appearance.
void renderIcon(const QString &path);

// Draws `view` at its current size, in the dark or light appearance, at `scale` pixels per point,
// and replaces the file at `path` with the PNG in one step: a file that can't be written is left
// as it was. Throws AppError "Render failed" when no image comes out, and a sentence naming the
// file when it can't be written.
void writePNG(QWidget &view, const QString &path, bool dark, qreal scale);

// The three widget sizes side by side, top-aligned, 24 points apart.
QWidget *widgetGallery();
// One widget of the demo snapshot, links off, on its night tile of exactly `width` by `height`.
QWidget *widgetTile(WidgetFamily family, int width, int height);

} // namespace corvane::SelfTest
