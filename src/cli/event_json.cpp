#include "cli/event_json.h"

#include "cli/enum_names.h"
#include "cli/json_writer.h"

namespace pelorin::cli {

std::string EventJson(std::string_view event) {
  JsonWriter json;
  json.BeginObject().Key("event").String(event).EndObject();
  return json.Text();
}

std::string StatusEventJson(std::int32_t status, std::int32_t frame) {
  JsonWriter json;
  json.BeginObject().Key("event").String("ExtractionStatus");
  json.Key("status").Number(status).Key("status_name").String(ExtractStatusName(status));
  json.Key("frame").Number(frame).EndObject();
  return json.Text();
}

std::string FileStartEventJson(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t queueId) {
  JsonWriter json;
  json.BeginObject().Key("event").String("ExtractingFileStart").Key("file").String(file);
  json.Key("start").Number(start).Key("end").Number(end).Key("queue_id").Number(queueId).EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
