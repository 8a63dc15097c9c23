#pragma once

#include "platform/com/data_object.h"

#include <gtk/gtk.h>

#include <string>

// The drags this process has under way. Each is offered to drop targets under a target name
// made of a random token; a drop target of this process that sees that name on a drag whose
// source widget is the drag's own finds the data object in this table. Nothing dropped is ever
// taken as a pointer: a token not in the table is just an unknown target. UI thread.

struct LiveDrag {
  IDataObject* data = nullptr;  // referenced for the drag's life
  GtkWidget* source = nullptr;  // the widget the drag was started from
  bool dropped = false;         // a target of this process took the drop
  DWORD effect = 0;             // the effect that target chose
};

// Adds a drag and answers its target name.
std::string BeginLiveDrag(IDataObject* data, GtkWidget* source);
// Removes the drag of that target name and releases its data object.
void EndLiveDrag(const std::string& target_name);
// The drag behind a drag context, when it is one of this process's own.
LiveDrag* FindLiveDrag(GdkDragContext* context);
// The drag of that target name, or null.
LiveDrag* FindLiveDragByName(const std::string& target_name);
// Whether data is the object of a drag of this process under way (outside offers never are).
bool IsLiveDragData(const IDataObject* data);
