// Prometheus' text exposition format (0.0.4), read strictly enough to catch what a scraper
// would refuse: each family's HELP and TYPE before its samples, names and labels of the allowed
// characters, quoted label values, a number for each sample, no family twice.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace support {

struct PrometheusText {
    std::map<std::string, double> samples;  // "name{labels}" as written, and its value
    std::map<std::string, std::string> types;
    std::string error;  // empty when the text parses

    std::optional<double> value(const std::string& series) const {
        const auto it = samples.find(series);
        if (it == samples.end()) return std::nullopt;
        return it->second;
    }
};

inline PrometheusText parse_prometheus(const std::string& text) {
    PrometheusText out;
    static const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*)");
    static const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
    static const std::regex sample(
        R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*"(?:,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")*\})? (\S+))");
    std::set<std::string> helped, done;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    if (text.empty() || text.back() != '\n') out.error = "the text does not end its last line";
    while (out.error.empty() && std::getline(lines, line)) {
        ++n;
        std::smatch m;
        const std::string at = "line " + std::to_string(n) + ": " + line;
        if (std::regex_match(line, m, help)) {
            if (done.count(m[1])) out.error = "a family twice, " + at;
            helped.insert(m[1]);
            if (m[1] != current && !current.empty()) done.insert(current);
            current = m[1];
        } else if (std::regex_match(line, m, type)) {
            if (m[1] != current || out.types.count(m[1])) out.error = "TYPE out of place, " + at;
            out.types[m[1]] = m[2];
        } else if (std::regex_match(line, m, sample)) {
            if (m[1] != current || !out.types.count(m[1])) out.error = "a sample before its HELP and TYPE, " + at;
            char* end = nullptr;
            const std::string v = m[3];
            const double value = std::strtod(v.c_str(), &end);
            if (end != v.c_str() + v.size()) out.error = "not a number, " + at;
            const std::string series = std::string(m[1]) + std::string(m[2]);
            if (out.samples.count(series)) out.error = "a series twice, " + at;
            out.samples[series] = value;
        } else if (!line.empty()) {
            out.error = "not Prometheus text, " + at;
        }
    }
    return out;
}

}  // namespace support
