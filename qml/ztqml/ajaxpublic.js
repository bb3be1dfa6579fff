// The request helpers against the public API address ($publicApi, a setting)
// instead of $api.
.import "ajax.js" as Ajax

function form(pairs) {
    return Ajax.form(pairs);
}

function post(url, arg, token, success, failure) {
    Ajax.postTo($publicApi, url, arg, token, success, failure);
}

function get(url, success, failure) {
    Ajax.getFrom($publicApi, url, success, failure);
}

function getLocalTime(seconds) {
    return Ajax.getLocalTime(seconds);
}
