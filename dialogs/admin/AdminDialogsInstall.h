// Where the documentation dialogs reach the layers below: the editor services they answer
// and the element pages they make.
#pragma once

// Fills the field editors' documentation services and registers the element page factories.
void installAdminDialogs();
