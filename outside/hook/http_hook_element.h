#ifndef OUTSIDE_HOOK_HTTP_HOOK_ELEMENT_H_
#define OUTSIDE_HOOK_HTTP_HOOK_ELEMENT_H_
/* One captured HTTP element as the interception library delivers it, and as
 * the chart plug-ins receive it. A C record: fields in this order with native
 * pointer sizes, so that libraries built by others agree on it.
 *
 * Texts are NUL-terminated UTF-8. A delivered record and its texts belong to
 * the library and are valid only during the call; every text pointer of a
 * delivered record is non-null (a missing text is ""). Times are whole
 * milliseconds; the start counts from when the browser issued the page's
 * document request, the origin of the page's milestones too. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _HttpHookElementA {
  int32_t state;          /* the library's element state; rebuilt records carry 4 */
  int32_t id;             /* same id within one page = same element */
  int32_t library_value_8;
  int32_t library_value_12;
  char* url;
  char* file_type;        /* content type text */
  char* response_code;    /* status code text */
  char* server_ip;        /* dotted IPv4 text */
  char* request_header;
  char* response_header;
  int32_t download_size;  /* bytes */
  int32_t library_value_44;
  int32_t dns_flag;       /* non-zero when a name lookup took place */
  int32_t new_connection_flag;
  int32_t start_time;     /* from the page's navigation start */
  int32_t block_time;
  int32_t library_value_64;
  int32_t dns_time;
  int32_t connect_time;
  int32_t ssl_time;
  int32_t send_time;
  int32_t wait_time;
  int32_t receive_time;
} _HttpHookElementA;

#ifdef __cplusplus
}
#endif

#endif /* OUTSIDE_HOOK_HTTP_HOOK_ELEMENT_H_ */
