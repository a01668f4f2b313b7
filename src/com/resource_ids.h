/* The module's resource identifiers, shared by pelorin.rc and the code. Plain definitions,
   because the resource compiler reads this file too. */
#ifndef PELORIN_COM_RESOURCE_IDS_H
#define PELORIN_COM_RESOURCE_IDS_H

#define PELORIN_IDS_TYPE_NAME 1
#define PELORIN_IDB_TOOLBOX 1
#define PELORIN_IDI_CONTROL 1
#define PELORIN_IDD_ABOUT 1
#define PELORIN_IDB_ABOUT 201
#define PELORIN_IDC_ABOUT_TEXT 205
#define PELORIN_TYPELIB 1

#endif
