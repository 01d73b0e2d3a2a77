#pragma once
// The authentication library's own small JSON library: a node record with
// counted texts, free functions that create, link, find, compare, copy and
// release nodes, a parser that works under a character budget, and a
// printer into a caller-sized buffer. Results are nodes or 0/1 flags;
// failures are reported as one line on standard output.

#include <cstddef>
#include <cstdint>
#include <string>

enum cJSON_Kind : int32_t {
    CJSON_Unset = 0,
    CJSON_False = 1,
    CJSON_True = 2,
    CJSON_Null = 3,
    CJSON_Number = 4,
    CJSON_String = 5,
    CJSON_Array = 6,
    CJSON_Object = 7,
};

inline constexpr size_t kCJSONNumberText = 64;   // valueS, terminator included
inline constexpr int kCJSONMaxNumberText = 62;
// Deepest nesting of arrays and objects the parser and the printer take.
inline constexpr int kCJSONMaxDepth = 64;

struct cJSON {
    cJSON* head;
    cJSON* tail;
    cJSON* next;
    cJSON* prev;
    cJSON* parent;
    int32_t N;
    int32_t type;
    char* value;
    int32_t valueN;
    int32_t valueI;
    double valueD;
    char valueS[kCJSONNumberText];
    int32_t valueSN;
    char* name;
    int32_t nameN;
};

struct cJSON_Hooks {
    void* (*malloc_fn)(size_t size, const char* function, int line);
    void (*free_fn)(void* block, const char* function, int line);
};

void* cJSON_mymalloc(size_t size, const char* function, int line);
void cJSON_myfree(void* block, const char* function, int line);

// Set once, before any node exists; null returns both to the defaults.
void cJSON_InitHooks(const cJSON_Hooks* hooks);
const char* cJSON_GetErrorPtr();

// Creation: a new detached node, or null when allocation fails.
cJSON* cJSON_New_Item_Type(int32_t type);
cJSON* cJSON_CreateObject();
cJSON* cJSON_CreateArray();
cJSON* cJSON_CreateTrue();
cJSON* cJSON_CreateFalse();
cJSON* cJSON_CreateNull();
cJSON* cJSON_CreateBool(int flag);
cJSON* cJSON_CreateDouble(double x);
cJSON* cJSON_CreateInt(int32_t i);
cJSON* cJSON_CreateString(const char* text, int32_t length);
char* cJSON_strdup(const char* text, int32_t length);

// Linking and unlinking: 1 done, 0 refused.
int cJSON_AddItemToArray(cJSON* array, cJSON* item);
int cJSON_AddItemToObject(cJSON* object, const char* name, int32_t nameN, cJSON* item);
int cJSON_ReplaceItemInParent(cJSON* container, cJSON* oldItem, cJSON* newItem);
int cJSON_ReplaceItemInArray(cJSON* array, int32_t index, cJSON* newItem);
int cJSON_ReplaceItemInObject(cJSON* object, const char* name, int32_t nameN, cJSON* newItem, int caseFlag);
cJSON* cJSON_RemoveItemFromArray(cJSON* array, int32_t index);
cJSON* cJSON_RemoveItemFromObject(cJSON* object, const char* name, int32_t nameN, int caseFlag);
int cJSON_DeleteItemFromArray(cJSON* array, int32_t index);
int cJSON_DeleteItemFromObject(cJSON* object, const char* name, int32_t nameN, int caseFlag);
// Releases the node, every sibling after it and their subtrees; nulls the pointer.
void cJSON_Delete(cJSON** item);

int cJSON_AddTrueToObject(cJSON* object, const char* name, int32_t nameN);
int cJSON_AddFalseToObject(cJSON* object, const char* name, int32_t nameN);
int cJSON_AddNullToObject(cJSON* object, const char* name, int32_t nameN);
int cJSON_AddBoolToObject(cJSON* object, const char* name, int32_t nameN, int flag);
int cJSON_AddNumberToObject(cJSON* object, const char* name, int32_t nameN, double x);
int cJSON_AddStringToObject(cJSON* object, const char* name, int32_t nameN, const char* text, int32_t textN);

// Lookup and accessors; a null node gives the empty answer.
int32_t cJSON_GetType(const cJSON* item);
int cJSON_IsArray(const cJSON* item);
int cJSON_IsObject(const cJSON* item);
int cJSON_GetBool(const cJSON* item);
int32_t cJSON_GetInt(const cJSON* item);
double cJSON_GetDouble(const cJSON* item);
const char* cJSON_GetIntString(const cJSON* item, int32_t* length = nullptr);
const char* cJSON_GetString(const cJSON* item, int32_t* length = nullptr);
const char* cJSON_GetName(const cJSON* item, int32_t* length = nullptr);
cJSON* cJSON_GetValue(const cJSON* item);
int32_t cJSON_GetArraySize(const cJSON* item);
int32_t cJSON_GetObjectSize(const cJSON* item);
cJSON* cJSON_GetArrayItem(const cJSON* array, int32_t index);
cJSON* cJSON_GetObjectItem(const cJSON* object, const char* name, int32_t nameN, int caseFlag);
int cJSON_IsRoot(const cJSON* item);
int cJSON_HasParent(const cJSON* item);
cJSON* cJSON_GetParent(const cJSON* item);
cJSON* cJSON_GetRoot(const cJSON* item);
int cJSON_HasChildren(const cJSON* item);
cJSON* cJSON_GetHeadChild(const cJSON* item);
cJSON* cJSON_GetTailChild(const cJSON* item);
cJSON* cJSON_GetNextItem(const cJSON* item);
cJSON* cJSON_GetPrevItem(const cJSON* item);

int cJSON_Equal(const cJSON* first, const cJSON* second, int caseFlag);
cJSON* cJSON_Copy(const cJSON* item);

// One JSON value from at most length characters; trailing whitespace is
// allowed, anything else after the value fails. Null on any failure.
cJSON* cJSON_Decode(const char* text, int32_t length, int allowDuplicates, int caseFlag);

const char* cJSON_number_end(const char* text, int32_t length);
char* cJSON_encode_rv(char* start, char* end, int32_t* position);

// Printing into the caller's buffer: characters written, 0 when it does not fit.
int32_t cJSON_Print(const cJSON* item, char* buffer, int32_t size);
int32_t cJSON_Encode(const cJSON* item, char* buffer, int32_t size);
// A buffer size always enough for the print, terminator included; 0 for a null item.
int32_t cJSON_Print_Length(const cJSON* item);
int32_t cJSON_Encode_Length(const cJSON* item);
// Compact text with reference members turned into links against the base.
std::string cJSON_JsonToHtml(const char* text, int32_t length, const char* linkBase);

// Memory a node owns, through the hooks.
void* cJSON_malloc(size_t size, const char* function, int line);
void cJSON_free(void* block, const char* function, int line);

// The library's diagnostic line, to the trace at error level (0x10800), at
// most a few hundred characters; never to standard output.
void cJSON_report(const char* function, int line, const char* message);
