// Dialog and control ids of the audience panel (404) and the additional audience page (2827).
#pragma once

constexpr unsigned IDD_AUDIENCE = 404, IDD_ADDITIONAL_AUDIENCE = 2827;
constexpr int IDC_AUDIENCE_GROUP = 1676, IDC_AUDIENCE_SUPPLIER = 1127, IDC_AUDIENCE_DEVELOPMENT = 1111,
              IDC_AUDIENCE_MANUFACTURING = 1130, IDC_AUDIENCE_AFTERSALES = 1118, IDC_AUDIENCE_AFTERMARKET = 1132,
              IDC_AUDIENCE_KIND = 2807, IDC_ADDITIONAL_AUDIENCES = 2804, IDC_ADDITIONAL_AUDIENCE_NAME_FRAME = 1549;
// Referenced by those pages so that their templates are linked.
void linkAudienceResources();
