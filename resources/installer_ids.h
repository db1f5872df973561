/* Resource ids of the installer: dialog templates, controls, bitmaps and pointers. Shared by the
   resource script and the program, so it holds nothing but defines. */
#ifndef KVINST_INSTALLER_IDS_H
#define KVINST_INSTALLER_IDS_H

/* The window icon of every page and box, and the folder icon of the directory list. */
#define PTR_INSTALLER 261
#define PTR_FOLDER 381

/* The question box. */
#define DLG_QUESTION 269
#define ID_QUESTION_YES 265
#define ID_QUESTION_NO 266
#define ID_QUESTION_CANCEL 267
#define ID_QUESTION_ALL 268
#define ID_QUESTION_TEXT 270

/* Wizard pages: the page shown is DLG_FIRST_PAGE plus the page index. */
#define DLG_FIRST_PAGE 330
#define DLG_WELCOME 330
#define DLG_LICENCE 331
#define DLG_UPDATE_CHECK 332
#define DLG_NEWER_VERSION 334
#define DLG_DOWNLOAD_SITE 335
#define DLG_INSTALL_TYPE 336
#define DLG_DESTINATION 337
#define DLG_DRIVER_OPTIONS 338
#define DLG_READY 339
#define DLG_PROGRESS 340
#define DLG_COMPLETION 341
/* The removal of the product (started with /UNINSTALL): its progress, then what was done. */
#define DLG_UNINSTALL 342

/* Side pictures: each page's picture control has the id of its bitmap. */
#define BMP_WELCOME 316
#define BMP_LICENCE 317
#define BMP_NETWORK 318
#define BMP_INSTALL_TYPE 319
#define BMP_FOLDER 320
#define BMP_READY 321
#define BMP_PROGRESS 322
#define BMP_DONE 323

/* Controls common to every page. */
#define ID_EXIT_INSTALLATION 258
#define ID_SEPARATOR 348
#define ID_PAGE_TITLE 349
#define ID_BACK 370
#define ID_NEXT 371

/* Body controls; pages reuse the same ids for different texts. */
#define ID_PAGE_TEXT 356
#define ID_TEXT_2 357
#define ID_TEXT_3 358
#define ID_RELEASE_NOTES 359
#define ID_LICENCE_TEXT 360
#define ID_LICENCE_AGREE 361
#define ID_CHOICE_1 362
#define ID_CHOICE_2 363
#define ID_CHOICE_4 364
#define ID_CHOICE_3 365
#define ID_DIRECTORY_LIST 366
#define ID_DESTINATION_ENTRY 367
#define ID_DRIVE_LIST 368
#define ID_REBOOT_LATER 368
#define ID_PROGRESS_BAR 369
#define ID_PROGRESS_GROUP 372
#define ID_CHOICE_GROUP 373

/* The text viewer's multi-line edit. */
#define ID_VIEWER_TEXT 999

#endif
