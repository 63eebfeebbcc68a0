// Resource ids of the wizard library.
#pragma once

#define IDD_MALVOTTE_EXPORT_WIZARD 29001
#define IDC_MALVOTTE_AUDIENCES 29002
#define IDC_MALVOTTE_FOLDER 29003
#define IDC_MALVOTTE_FOLDER_LABEL 29004
#define IDC_MALVOTTE_AUDIENCES_LABEL 29005

void linkMalvotteResources();
