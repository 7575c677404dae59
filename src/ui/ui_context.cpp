/*
 * Defines g_ui, the one toolkit context, starting in its start-up state.
 */
#include "ui/ui_context.h"

UiContext g_ui;
