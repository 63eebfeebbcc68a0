// The property pane class of the test frame.
#include "navigators/EmptyDialog.h"
#include "nav_fixture.h"

CRuntimeClass* navtest::propertyPaneClass() { return RUNTIME_CLASS(CEmptyDialog); }
