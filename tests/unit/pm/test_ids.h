// Ids of the test dialogs.
#define DLG_FORM 500
#define ID_NAME 501
#define ID_RADIO_A 502
#define ID_RADIO_B 503
#define ID_RADIO_C 504
#define ID_CHECK 505
#define ID_LIST 506
#define ID_SLIDER 507
#define ID_MLE 508
#define ID_OTHER_A 509
#define ID_OTHER_B 510
// ID_TEXT is the control whose presentation space the TextExtent tests measure text in.
#define ID_TEXT 511
#define ID_GROUP 512
