// The template table of the data object pages. Each page keeps its ids in its own header
// (resources/<page>_resource.h) and its templates in its own file (resources/<page>_resources.cpp),
// registered by one function named here and called from the table, one line each.
#pragma once

// Keeps the template table in the program (call from a page's constructor).
void linkDataObjectResources();

// The template registrations, one per page family.
void registerDopTemplates();
void registerStructureTemplates();
void registerEnvDataTemplates();
void registerFieldTemplates();
void registerMuxTemplates();
