/* Resource ids of the installer: dialog templates, controls and pointers. Shared by the resource
   script and the program, so it holds nothing but defines. */
#ifndef KVINST_INSTALLER_IDS_H
#define KVINST_INSTALLER_IDS_H

/* The window icon of every page and box. */
#define PTR_INSTALLER 261

/* The question box. */
#define DLG_QUESTION 269
#define ID_QUESTION_YES 265
#define ID_QUESTION_NO 266
#define ID_QUESTION_CANCEL 267
#define ID_QUESTION_ALL 268
#define ID_QUESTION_TEXT 270

/* Wizard pages: the page shown is DLG_FIRST_PAGE plus the page index. */
#define DLG_FIRST_PAGE 330
#define ID_EXIT_INSTALLATION 258
#define ID_PAGE_TITLE 349
#define ID_PAGE_TEXT 356

#endif
