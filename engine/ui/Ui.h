#pragma once
// The widget part of the engine in one include: layout (canvases, rectangles), widgets (labels,
// images, panels, buttons, sliders, text fields), on-screen touch controls, and the UiSystem that
// hit-tests touches and lists what to draw.
#include "engine/ui/CountUp.h"
#include "engine/ui/Event.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
