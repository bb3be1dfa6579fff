// Request helpers of the pages: form POSTs to the back end at $api. The
// base-taking forms serve "ajaxpublic.js" as well.

// Form values are percent-encoded, so that "&", "=" or "+" in a password or
// a search word stays inside its own field.
function form(pairs) {
    var parts = [];
    for (var i = 0; i < pairs.length; ++i)
        parts.push(encodeURIComponent(pairs[i][0]) + "=" + encodeURIComponent(pairs[i][1] === undefined ? "" : String(pairs[i][1])));
    return parts.join("&");
}

function handle(xhr, success, failure) {
    xhr.onreadystatechange = function() {
        if (xhr.readyState !== XMLHttpRequest.DONE)
            return;
        if (xhr.status === 200) {
            var json = {};
            try {
                json = JSON.parse(xhr.responseText);
            } catch (e) {
                json = {};
            }
            if (json === null || typeof json !== "object")
                json = {};
            if (success)
                success(xhr.responseText, json);
        } else if (failure) {
            failure(xhr.responseText, xhr.status);
        }
    };
}

// Bodies may hold passwords: the log names the address and the size only.
function postTo(base, url, arg, token, success, failure) {
    var xhr = new XMLHttpRequest();
    handle(xhr, success, failure);
    xhr.open("POST", base + url);
    xhr.setRequestHeader("token", token === undefined ? "" : token);
    xhr.setRequestHeader("Content-Type", "application/x-www-form-urlencoded;");
    console.log("POST", base + url, "body bytes:", unescape(encodeURIComponent(arg)).length);
    xhr.send(arg);
}

function getFrom(base, url, success, failure) {
    var xhr = new XMLHttpRequest();
    handle(xhr, success, failure);
    xhr.open("GET", base + url);
    console.log("GET", base + url);
    xhr.send();
}

function post(url, arg, token, success, failure) {
    postTo($api, url, arg, token, success, failure);
}

function get(url, success, failure) {
    getFrom($api, url, success, failure);
}

function getLocalTime(seconds) {
    return Qt.formatDateTime(new Date(seconds * 1000), "yyyy-MM-dd HH:mm:ss");
}

// A JSON POST to $api with the header "token", as the library pages send.
function postJson(url, object, token, success, failure) {
    var xhr = new XMLHttpRequest();
    handle(xhr, success, failure);
    xhr.open("POST", $api + url);
    xhr.setRequestHeader("Content-Type", "application/json");
    xhr.setRequestHeader("token", token === undefined ? "" : token);
    var body = JSON.stringify(object);
    console.log("POST", $api + url, "body bytes:", unescape(encodeURIComponent(body)).length);
    xhr.send(body);
}

// Only absolute http(s) addresses from replies are opened or loaded.
function isWebAddress(text) {
    return /^https?:\/\/[^\s\/]/i.test(String(text === undefined || text === null ? "" : text));
}

// The image address of a thumbnail through the front end's checked loader
// (absolute http(s) addresses only, no giant pictures); empty otherwise.
function thumbnailSource(address) {
    if (!isWebAddress(address))
        return "";
    var bytes = unescape(encodeURIComponent(String(address)));
    var hex = "";
    for (var i = 0; i < bytes.length; ++i)
        hex += ("0" + bytes.charCodeAt(i).toString(16)).slice(-2);
    return "image://thumbnail/" + hex;
}
