#ifndef TARVEX_FACTORY_INFORMATION_H
#define TARVEX_FACTORY_INFORMATION_H

/* The laser's factory record, copied byte for byte between the laser and the
   caller. Its nine items are passed through uninterpreted. Usable from C. */
#include <stdint.h>

typedef struct FACTORY_INFORMATION {
    unsigned char item0[16]; /* bytes 0-15 */
    unsigned char item1[8];  /* bytes 16-23 */
    unsigned char item2[16]; /* bytes 24-39 */
    unsigned char item3[16]; /* bytes 40-55 */
    unsigned char item4[4];  /* bytes 56-59 */
    unsigned char item5[4];  /* bytes 60-63 */
    unsigned char item6[16]; /* bytes 64-79 */
    unsigned char item7[8];  /* bytes 80-87 */
    uint16_t item8;          /* bytes 88-89 */
} FACTORY_INFORMATION;

/* The older library's record: the same items with item 8 four bytes wide. */
typedef struct FACTORY_INFORMATION_92 {
    unsigned char item0[16];
    unsigned char item1[8];
    unsigned char item2[16];
    unsigned char item3[16];
    unsigned char item4[4];
    unsigned char item5[4];
    unsigned char item6[16];
    unsigned char item7[8];
    uint32_t item8;          /* bytes 88-91 */
} FACTORY_INFORMATION_92;

#ifdef __cplusplus
static_assert(sizeof(FACTORY_INFORMATION) == 90, "the factory record is 90 bytes");
static_assert(sizeof(FACTORY_INFORMATION_92) == 92, "the older factory record is 92 bytes");
#endif

#endif
